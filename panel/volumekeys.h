#ifndef VOLUMEKEYS_H
#define VOLUMEKEYS_H

#include <QObject>

#include <functional>

class QAbstractSlider;

// The keyboard's way of setting the volume: the arrow, Page and Home/End keys
// move the slider step by step (the slider's own key handling), and when the
// key is released the value is reported once, as a mouse release reports the
// dragged value. A key held down repeats its steps and is reported once at
// its release; a release that left the value where the key found it reports
// nothing.
class VolumeKeys : public QObject
{
public:
    VolumeKeys(QAbstractSlider *slider, std::function<void(int)> released);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool movesSlider(int key);

    QAbstractSlider *slider;
    std::function<void(int)> released;
    int valueAtPress = 0;
    bool keyDown = false;
};

#endif // VOLUMEKEYS_H
