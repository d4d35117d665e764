#include "panel/volumekeys.h"

#include <QAbstractSlider>
#include <QKeyEvent>

VolumeKeys::VolumeKeys(QAbstractSlider *slider, std::function<void(int)> released)
    : QObject(slider)
    , slider(slider)
    , released(std::move(released))
{
    slider->installEventFilter(this);
}

bool VolumeKeys::movesSlider(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

bool VolumeKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != slider)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (movesSlider(key->key()) && !key->isAutoRepeat() && !keyDown) {
            keyDown = true;
            valueAtPress = slider->value();
        }
    } else if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (movesSlider(key->key()) && !key->isAutoRepeat() && keyDown) {
            keyDown = false;
            const int value = slider->value();
            if (value != valueAtPress && released)
                released(value);
        }
    } else if (event->type() == QEvent::FocusOut) {
        // A key released elsewhere still ends its change here.
        if (keyDown) {
            keyDown = false;
            const int value = slider->value();
            if (value != valueAtPress && released)
                released(value);
        }
    }
    return false;
}
