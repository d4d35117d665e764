#ifndef DWLQWARNINGBOX_H
#define DWLQWARNINGBOX_H

#include <QMessageBox>

class QTextCodec;

// A warning box with an OK button.
class DWLQWarningBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit DWLQWarningBox(QWidget *parent = nullptr);

    // Shows text, markup included, in the box's 10 pt black message style.
    void setMessage(const QString &text);

private:
    QTextCodec *textCodec;
};

#endif // DWLQWARNINGBOX_H
