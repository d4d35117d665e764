#ifndef MYSLIDER_H
#define MYSLIDER_H

#include <QSlider>

class QMouseEvent;

// A slider whose value jumps to the pressed position; every press is reported
// with the value computed from that position.
class MySlider : public QSlider
{
    Q_OBJECT

public:
    explicit MySlider(QWidget *parent = nullptr);

    void setId(int value);

signals:
    void sliderClicked(int value);

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    int id;
};

#endif // MYSLIDER_H
