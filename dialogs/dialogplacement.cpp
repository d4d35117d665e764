/*
 * Turns a cursor position into a dialog's top-left corner: place() reads the screen sizes,
 * position() does only the arithmetic.
 */
#include "dialogs/dialogplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QPoint DialogPlacement::position(const QPoint &cursor, int primaryScreenWidth, int desktopHeight,
                                 const QSize &dialogSize)
{
    const qint64 w = primaryScreenWidth > 0 ? primaryScreenWidth : 0;
    qint64 column = 0;
    if (w > 0) {
        // Rounded towards minus infinity: a screen left of x = 0 is column -1.
        const qint64 x = cursor.x();
        // With w = 1920, x = -1 gives -(1920 / 1920) = -1; plain division would give column 0.
        column = x >= 0 ? x / w : -((-x + w - 1) / w);
    }
    const qint64 left = w * column + w / 2 - dialogSize.width() / 2;
    // Negative once the dialog is at least two pixels taller than the desktop.
    const qint64 top = (qint64(desktopHeight) - dialogSize.height()) / 2;
    return QPoint(int(left), int(top));
}

bool DialogPlacement::place(QWidget *dialog, const QPoint &cursor)
{
    if (!dialog)
        return false;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return false;
    dialog->move(position(cursor, primary->geometry().width(), primary->virtualGeometry().height(),
                          dialog->size()));
    return true;
}
