#include "dialogs/mycheckbox.h"

#include <QMouseEvent>

MyCheckBox::MyCheckBox(QWidget *parent)
    : QCheckBox(parent)
    , id(-1)
{ }

void MyCheckBox::setId(int value)
{
    id = value;
}

void MyCheckBox::mousePressEvent(QMouseEvent *e)
{
    // The base press handling is skipped on purpose: a press must not arm the
    // button, so no click, toggle or state change comes from the mouse.
    Q_UNUSED(e);
    emit chkBoxStaChanged(id);
}
