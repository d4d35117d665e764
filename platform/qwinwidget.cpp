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
    if (QWindow *own = windowHandle())
        own->setParent(nullptr);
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
