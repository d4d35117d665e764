#ifndef DWLQMESSAGEBOX_H
#define DWLQMESSAGEBOX_H

#include <QMessageBox>

class QTextCodec;

// What the ready-made message boxes share: an icon, a fixed title and fixed
// button texts, stored in GB18030 and shown through the GB18030 codec in the
// language of the translator in place, and the message style of setMessage().
//
// The base has no meta-object of its own, so that each box's meta-object still
// names QMessageBox as its base.
class DWLQMessageBox : public QMessageBox
{
public:
    // Shows text, markup included, in the box's 10 pt black message style.
    void setMessage(const QString &text);

protected:
    // The boxes, each with its own icon, title and buttons.
    enum Kind { Warning, Information, Confirm };

    DWLQMessageBox(QWidget *parent, Kind kind);

private:
    QTextCodec *textCodec;
};

#endif // DWLQMESSAGEBOX_H
