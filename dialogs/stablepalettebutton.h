#ifndef PAPANEL_STABLEPALETTEBUTTON_H
#define PAPANEL_STABLEPALETTEBUTTON_H

#include <QPushButton>

class QPaintEvent;

// A push button that a style sheet gives a plain background colour and that
// the widget style itself draws (the confirmation dialog's buttons). Such a
// style draws the bevel from pixmaps it caches under the identity of the
// palette, and the style sheet gives every button a palette object of its
// own and, at every paint, a new copy with the shades of that colour: the
// cache never finds those pixmaps again, and they fill the process-wide
// pixmap cache until it pushes out what the host keeps there.
//
// This button paints with one palette object per set of colours, shared by
// every such button for as long as the library is loaded, with those shades
// already in it: the style sheet then changes nothing, and the style finds
// the pixmaps of earlier paints and earlier dialogs again. The button looks
// exactly like a QPushButton under the same style sheet.
class StablePaletteButton : public QPushButton
{
    Q_OBJECT

public:
    explicit StablePaletteButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // PAPANEL_STABLEPALETTEBUTTON_H
