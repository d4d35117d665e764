#ifndef CLICKPROBE_H
#define CLICKPROBE_H

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

// A top-level window at a chosen screen position that counts the mouse
// presses and wheel turns that reach it.
class ClickProbe : public QWidget
{
public:
    explicit ClickProbe(const QPoint &topLeft)
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QRect(topLeft, QSize(100, 300)));
    }

    int presses = 0;
    int releases = 0;
    int wheels = 0;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        ++presses;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        ++releases;
        e->accept();
    }
    void wheelEvent(QWheelEvent *e) override
    {
        ++wheels;
        e->accept();
    }
};

#endif // CLICKPROBE_H
