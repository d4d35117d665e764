#include "dialogs/myslider.h"

#include <QMouseEvent>

#include <climits>

MySlider::MySlider(QWidget *parent)
    : QSlider(parent)
    , id(-1)
{ }

void MySlider::setId(int value)
{
    id = value;
}

void MySlider::mousePressEvent(QMouseEvent *e)
{
    QSlider::mousePressEvent(e);

    // The position is taken over the whole widget; handle and groove margins
    // are ignored. The result is truncated toward zero; it is kept inside the
    // int range so that a position far outside the widget cannot overflow.
    const double span = double(maximum()) - double(minimum());
    double fraction = 0.0;
    if (orientation() == Qt::Horizontal) {
        if (width() > 0)
            fraction = double(e->pos().x()) / double(width());
    } else {
        if (height() > 0)
            fraction = 1.0 - double(e->pos().y()) / double(height());
    }
    const double v = fraction * span + double(minimum());
    const int value = int(qBound(double(INT_MIN), v, double(INT_MAX)));
    setValue(value);
    emit sliderClicked(value);
}
