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
