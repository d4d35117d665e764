#ifndef DWLQINFORMATIONBOX_H
#define DWLQINFORMATIONBOX_H

#include <QMessageBox>

class QTextCodec;

// A notice box with an OK button.
class DWLQInformationBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit DWLQInformationBox(QWidget *parent = nullptr);

    // Shows text, markup included, in the box's 10 pt black message style.
    void setMessage(const QString &text);

private:
    QTextCodec *textCodec;
};

#endif // DWLQINFORMATIONBOX_H
