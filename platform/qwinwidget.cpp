#include "platform/qwinwidget.h"

#include <QGuiApplication>
#include <QWindow>

QWinWidget::QWinWidget(uintptr_t hostWindow, QObject *parent, Qt::WindowFlags flags)
    : QWidget(nullptr, flags | Qt::FramelessWindowHint)
{
    if (parent)
        QObject::setParent(parent);

    if (hostWindow == 0 || !platformSupportsEmbedding())
        return;

    m_hostHandle = QWindow::fromWinId(WId(hostWindow));
    if (!m_hostHandle)
        return;

    // A native window of our own, made a child of the host's window.
    setAttribute(Qt::WA_NativeWindow);
    (void)winId();
    if (QWindow *own = windowHandle()) {
        own->setParent(m_hostHandle);
        m_embedded = true;
    }
}

QWinWidget::~QWinWidget()
{
    // Detach from the host's window before our native window goes away, so the
    // foreign wrapper never owns it.
    releaseHostWindow();
    delete m_hostHandle;
}

void QWinWidget::releaseHostWindow()
{
    if (!m_embedded)
        return;
    m_embedded = false;
    QWindow *own = windowHandle();
    if (!own)
        return;
    own->setParent(nullptr);
    // On X11 the toolkit only queues the request on its own connection, and
    // the host destroys its window on another one: the server must have
    // carried ours out before we return. Asking for the keyboard's state now
    // waits for the server's answer, and with it for every request before it.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        (void)QGuiApplication::queryKeyboardModifiers();
}

void QWinWidget::setHostGeometry(const QRect &pixels)
{
    const QWindow *own = windowHandle();
    // The window's own geometry, not move(): the toolkit takes the host window
    // of an embedded one for a frame around it, and a frame position would
    // be offset by our position within the host's window once more.
    setGeometry(toLogical(pixels, own ? own->devicePixelRatio() : devicePixelRatioF()));
}

QRect QWinWidget::toLogical(const QRect &pixels, qreal ratio)
{
    if (!(ratio > 0))
        ratio = 1;
    // The toolkit makes device pixels of a position and of a size in its units
    // each with qRound(). The first unit at or after the host's edge...
    const auto start = [ratio](int device) {
        int units = qRound(device / ratio);
        while (qRound(units * ratio) < device)
            ++units;
        return units;
    };
    // ...and the largest size that ends at or before the host's other edge.
    const auto extent = [ratio](int device) {
        int units = qRound(device / ratio);
        while (units > 0 && qRound(units * ratio) > device)
            --units;
        return qMax(units, 0);
    };
    const int x = start(pixels.x());
    const int y = start(pixels.y());
    return QRect(x, y, extent(pixels.width() - (qRound(x * ratio) - pixels.x())),
                 extent(pixels.height() - (qRound(y * ratio) - pixels.y())));
}

void QWinWidget::show()
{
    QWidget::show();
}

bool QWinWidget::platformSupportsEmbedding()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows");
}
