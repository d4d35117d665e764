#include "util/formfont.h"

#include <QFont>
#include <QWidget>

void FormFont::apply(QWidget *form)
{
    // Only the size is set, so only the size overrides what the widget would
    // inherit (QFont's resolve mask).
    QFont font;
    font.setPixelSize(pixelSize);
    form->setFont(font);
    // Each widget as well: a widget under a style sheet keeps the size it had
    // when it was polished rather than take its parent's.
    const QList<QWidget *> widgets = form->findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        widget->setFont(font);
}
