#ifndef FORMFONT_H
#define FORMFONT_H

class QWidget;

// The font size the forms of the panel and its dialogs are laid out for.
//
// Their geometry is fixed in the toolkit's units, which follow the display
// scale; a font given in points would grow with the font DPI alone (QT_FONT_DPI,
// Xft.dpi without the toolkit's scaling, Windows at 144 dpi) and no longer fit
// its widgets. Fixed in the same units, the texts scale with the geometry.
class FormFont
{
public:
    // 9 points at 96 dots per inch.
    static const int pixelSize = 12;

    // Gives form (a window: fonts do not pass from a parent into windows) and
    // every widget in it now the form's size; a widget made later needs the
    // call again. Family, weight and style stay those each inherits.
    static void apply(QWidget *form);
};

#endif // FORMFONT_H
