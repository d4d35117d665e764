#include "platform/mousehook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QScreen>
#include <QWheelEvent>

namespace {

// Feeds the mouse events of this process's windows and widgets to a hook
// procedure, as the desktop would on Windows.
class HookFilter : public QObject
{
public:
    explicit HookFilter(MouseHook::Procedure procedure)
        : procedure(procedure)
    { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched || !(watched->isWidgetType() || watched->isWindowType()))
            return false;
        unsigned message = 0;
        QPoint global;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            const QMouseEvent *mouse = static_cast<const QMouseEvent *>(event);
            message = buttonMessage(mouse->button(), event->type() != QEvent::MouseButtonRelease);
            global = mouse->globalPos();
            break;
        }
        case QEvent::Wheel: {
            const QWheelEvent *wheel = static_cast<const QWheelEvent *>(event);
            message = wheel->angleDelta().y() != 0 ? MouseHook::MouseWheel
                                                   : MouseHook::MouseHorizontalWheel;
            global = wheel->globalPosition().toPoint();
            break;
        }
        default:
            return false;
        }
        if (message == 0)
            return false;

        const QPoint device = devicePosition(global);
        MouseHook::Record record;
        record.pt.x = device.x();
        record.pt.y = device.y();
        return procedure(0, MouseHook::WParam(message),
                         reinterpret_cast<MouseHook::LParam>(&record))
                != 0;
    }

private:
    // A position of the toolkit's in device pixels, as Windows gives it: a
    // screen keeps its device origin and scales what lies within it.
    static QPoint devicePosition(const QPoint &global)
    {
        const QScreen *screen = QGuiApplication::screenAt(global);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return global;
        const QPoint origin = screen->geometry().topLeft();
        const QPointF within = QPointF(global - origin) * screen->devicePixelRatio();
        return origin + within.toPoint();
    }

    // A double click reaches the low-level hook as a plain button press.
    static unsigned buttonMessage(Qt::MouseButton button, bool down)
    {
        switch (button) {
        case Qt::LeftButton:
            return down ? MouseHook::LeftButtonDown : MouseHook::LeftButtonUp;
        case Qt::RightButton:
            return down ? MouseHook::RightButtonDown : MouseHook::RightButtonUp;
        case Qt::MiddleButton:
            return down ? MouseHook::MiddleButtonDown : MouseHook::MiddleButtonUp;
        case Qt::NoButton:
            return 0;
        default:
            return down ? MouseHook::ExtraButtonDown : MouseHook::ExtraButtonUp;
        }
    }

    MouseHook::Procedure procedure;
};

} // namespace

MouseHook::Handle MouseHook::install(Procedure procedure)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!procedure || !app)
        return nullptr;
    // Not a child of the application: the handle stays valid until remove(),
    // and the application drops a deleted filter by itself.
    HookFilter *filter = new HookFilter(procedure);
    app->installEventFilter(filter);
    return filter;
}

void MouseHook::remove(Handle handle)
{
    delete static_cast<HookFilter *>(handle);
}

MouseHook::LResult MouseHook::callNext(Handle, int, WParam, LParam)
{
    // Every filter sees every event itself; there is no chain to pass on to.
    return 0;
}
