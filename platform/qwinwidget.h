#ifndef PAPANEL_QWINWIDGET_H
#define PAPANEL_QWINWIDGET_H

#include <QWidget>

#include <cstdint>

// A container widget on a native window of the host.
//
// Where the window system can adopt foreign windows (X11, Windows), the widget
// becomes a native child of the host window whose id it is given. Elsewhere
// (for example the offscreen platform), or with no host window (id 0), it is a
// frameless top-level window placed by move().
class QWinWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QWinWidget(uintptr_t hostWindow, QObject *parent = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags());
    ~QWinWidget() override;

    void show();

    // Covers the rectangle pixels, in the host window's device pixels (the
    // host's coordinates on every platform): the toolkit's units are those
    // divided by the window's device-pixel ratio (toLogical()).
    void setHostGeometry(const QRect &pixels);

    // The rectangle in the toolkit's units that covers pixels at ratio: the
    // position rounded to the nearest unit, the size the largest whose device
    // size, as the toolkit rounds it, is not larger than the host's. Where the
    // ratio allows no exact cover (an odd size at 2) it is one pixel short,
    // never one over.
    static QRect toLogical(const QRect &pixels, qreal ratio);

    // Gives the host's window back: our native window stops being its child
    // (hide the widget first). For a container that outlives its place in
    // the host, whose window may then be destroyed at any time. The widget
    // stays a hidden top-level window until it is deleted.
    void releaseHostWindow();

    // Whether the running platform can place widgets into foreign windows.
    static bool platformSupportsEmbedding();

private:
    bool m_embedded = false;
    QWindow *m_hostHandle = nullptr;
};

#endif // PAPANEL_QWINWIDGET_H
