#ifndef PAPANEL_CMYMESSAGEDLG_H
#define PAPANEL_CMYMESSAGEDLG_H

#include "dialogs/hookeddialog.h"

#include <QString>

class QPoint;

namespace Ui {
class CMyMessageDlg;
}

// The panel's modal notice (one button) and yes/no question (two buttons). The
// answer goes out through btnClickedSignal: 1 for OK, 0 for cancel or for
// closing the window; closing through on_closeDlg() reports nothing.
class CMyMessageDlg : public HookedDialog<CMyMessageDlg>
{
    Q_OBJECT

public:
    static constexpr bool logsHookInstall = true;

    // cursorPos may be null (the window system then places the dialog).
    CMyMessageDlg(const QPoint *cursorPos, QWidget *parent, const QString &title,
                  const QString &text);
    ~CMyMessageDlg() override;

    // The information icon and the OK button only; runs the dialog modally
    // and returns exec()'s result: Accepted for OK.
    int showInformation();
    // The question icon and both buttons; runs the dialog modally and returns
    // exec()'s result: Accepted for OK.
    int showQuestion();

signals:
    void btnClickedSignal(int);

private slots:
    void on_btnYes_clicked();
    void on_btnNo_clicked();

public slots:
    void on_closeDlg();

protected:
    QList<QWidget *> watchedButtons() const override;
    void windowClosing() override;
    void changeEvent(QEvent *event) override;

private:
    Ui::CMyMessageDlg *ui;
};

#endif // PAPANEL_CMYMESSAGEDLG_H
