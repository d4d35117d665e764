#ifndef MYLABEL_H
#define MYLABEL_H

#include <QLabel>

class QMouseEvent;

// A label that reports every mouse press with its id.
class MyLabel : public QLabel
{
    Q_OBJECT

public:
    explicit MyLabel(QWidget *parent = nullptr);

    void setId(int value);

signals:
    void clicked(int id);

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    int id;
};

#endif // MYLABEL_H
