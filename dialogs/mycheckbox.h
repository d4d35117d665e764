#ifndef MYCHECKBOX_H
#define MYCHECKBOX_H

#include <QCheckBox>

class QMouseEvent;

// A check box that reports every mouse press with its id instead of toggling;
// the owner decides whether to toggle it. Keyboard toggling is unchanged.
class MyCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit MyCheckBox(QWidget *parent = nullptr);

    void setId(int value);

signals:
    void chkBoxStaChanged(int id);

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    int id;
};

#endif // MYCHECKBOX_H
