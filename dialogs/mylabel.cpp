/*
 * Replaces QLabel's press handling with a signal carrying the id, initially -1.
 */
#include "dialogs/mylabel.h"

#include <QMouseEvent>

MyLabel::MyLabel(QWidget *parent)
    : QLabel(parent)
    , id(-1)
{ }

void MyLabel::setId(int value)
{
    id = value;
}

void MyLabel::mousePressEvent(QMouseEvent *e)
{
    Q_UNUSED(e);
    emit clicked(id);
}
