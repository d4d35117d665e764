#ifndef PAPANEL_DIALOGPLACEMENT_H
#define PAPANEL_DIALOGPLACEMENT_H

#include <QPoint>
#include <QSize>

class QWidget;

// Where a dialog opens: centred horizontally on the screen column that holds
// the cursor (screens of the primary screen's width side by side from x = 0),
// centred vertically on the whole virtual desktop.
class DialogPlacement
{
public:
    // The dialog's top-left corner for a cursor position, the width of the
    // primary screen, the height of the virtual desktop and the dialog's size.
    // A primary screen width of 0 or less counts as one column at x = 0.
    static QPoint position(const QPoint &cursor, int primaryScreenWidth, int desktopHeight,
                           const QSize &dialogSize);

    // Moves dialog to position() for the screens of this session. Returns
    // false, leaving the dialog where it is, when there is no screen.
    static bool place(QWidget *dialog, const QPoint &cursor);
};

#endif // PAPANEL_DIALOGPLACEMENT_H
