#ifndef DWLQCONFIRMBOX_H
#define DWLQCONFIRMBOX_H

#include <QMessageBox>

class QTextCodec;

// An OK/Cancel question box; it shows the information icon.
class DWLQConfirmBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit DWLQConfirmBox(QWidget *parent = nullptr);

    // Shows text, markup included, in the box's 10 pt black message style.
    void setMessage(const QString &text);

private:
    QTextCodec *textCodec;
};

#endif // DWLQCONFIRMBOX_H
