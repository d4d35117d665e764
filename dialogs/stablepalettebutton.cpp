#include "dialogs/stablepalettebutton.h"

#include <QList>
#include <QPalette>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The shared palettes, one per set of colours, the most recent last. A
// dialog's buttons need one or two; the limit only keeps a host that keeps
// changing its colours from piling them up.
const int sharedLimit = 8;

QList<QPalette> &sharedPalettes()
{
    static QList<QPalette> palettes;
    return palettes;
}

// The palette object shared by every button whose palette has palette's colours.
QPalette shared(const QPalette &palette)
{
    QList<QPalette> &palettes = sharedPalettes();
    for (int i = palettes.size() - 1; i >= 0; --i) {
        if (palettes.at(i) == palette)
            return palettes.at(i);
    }
    if (palettes.size() >= sharedLimit)
        palettes.removeFirst();
    palettes.append(palette);
    return palette;
}

// palette with the shades that the style sheet derives from a plain background
// colour before the bevel is drawn, in every colour group: a palette that
// already has them is left as it is, the same object.
QPalette withBevelShades(QPalette palette)
{
    const QColor background = palette.color(QPalette::Active, QPalette::Button);
    palette.setBrush(QPalette::Light, background.lighter(115));
    palette.setBrush(QPalette::Midlight, background.lighter(107));
    palette.setBrush(QPalette::Dark, background.darker(150));
    palette.setBrush(QPalette::Shadow, background.darker(300));
    return palette;
}

// The style sheet gave the button its background colour (and so puts the
// shades in at every paint).
bool hasStyleSheetBackground(const QWidget *widget, const QPalette &palette)
{
    return widget->testAttribute(Qt::WA_StyleSheet)
            && palette.isBrushSet(QPalette::Active, QPalette::Button)
            && palette.brush(QPalette::Active, QPalette::Button).style() == Qt::SolidPattern;
}

} // namespace

StablePaletteButton::StablePaletteButton(QWidget *parent)
    : QPushButton(parent)
{ }

void StablePaletteButton::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // What QPushButton paints, with the shared palette.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (hasStyleSheetBackground(this, option.palette)) {
        const QPalette::ColorGroup group = option.palette.currentColorGroup();
        option.palette = shared(withBevelShades(option.palette));
        option.palette.setCurrentColorGroup(group);
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}
