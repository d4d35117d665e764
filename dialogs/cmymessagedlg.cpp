#include "dialogs/cmymessagedlg.h"

#include "ui_cmymessagedlg.h"

#include "util/focusframe.h"

#include <QPixmap>

CMyMessageDlg::CMyMessageDlg(const QPoint *cursorPos, QWidget *parent, const QString &title,
                             const QString &text)
    : HookedDialog<CMyMessageDlg>(parent)
    , ui(new Ui::CMyMessageDlg)
{
    ui->setupUi(this);
    setWindowTitle(title);
    setAttribute(Qt::WA_QuitOnClose, false);

    ui->labelContent->setText(text);
    ui->labelContent->setStyleSheet(QStringLiteral("color:black"));
    ui->labelContent->setWordWrap(true);
    setStyleSheet(FocusFrame::surfaceSheet(QStringLiteral("background-color:rgb(240,240,240)"),
                                           FocusFrame::Light));
    // The keyboard starts on the answer yes; Enter gives it.
    ui->btnYes->setFocus();
    ui->btnYes->setDefault(true);
    // Both buttons: the cancel button is watched only while it is shown.
    setUp(cursorPos, {ui->btnYes, ui->btnNo});
}

CMyMessageDlg::~CMyMessageDlg()
{
    delete ui;
    ui = nullptr;
}

int CMyMessageDlg::showInformation()
{
    ui->labelPic->setPixmap(QPixmap(QStringLiteral(":/ctrl/information")));
    ui->btnYes->setVisible(true);
    ui->btnNo->setVisible(false);
    // The dialog may be gone when exec() returns (its parent destroyed while
    // it ran); nothing of it may follow.
    return exec();
}

int CMyMessageDlg::showQuestion()
{
    ui->labelPic->setPixmap(QPixmap(QStringLiteral(":/ctrl/Question")));
    ui->btnYes->setVisible(true);
    ui->btnNo->setVisible(true);
    return exec();
}

void CMyMessageDlg::on_btnYes_clicked()
{
    answerAndEnd({[this] { emit btnClickedSignal(1); }}, Ending::Accept);
}

void CMyMessageDlg::on_btnNo_clicked()
{
    answerAndEnd({[this] { emit btnClickedSignal(0); }}, Ending::Reject);
}

void CMyMessageDlg::on_closeDlg()
{
    end(Ending::Reject);
}

QList<QWidget *> CMyMessageDlg::watchedButtons() const
{
    QList<QWidget *> buttons;
    buttons << ui->btnYes;
    if (ui->btnNo->isVisible())
        buttons << ui->btnNo;
    return buttons;
}

void CMyMessageDlg::changeEvent(QEvent *event)
{
    HookedDialog<CMyMessageDlg>::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !ui)
        return;
    // The form's texts in the new language; the title and the message are
    // the caller's, already in the language they were given in, and stay.
    const QString title = windowTitle();
    const QString text = ui->labelContent->text();
    ui->retranslateUi(this);
    setWindowTitle(title);
    ui->labelContent->setText(text);
}

void CMyMessageDlg::windowClosing()
{
    // Only a dialog that is up has an answer to give; closing a dialog that is
    // already closed reports nothing.
    if (isVisible())
        emit btnClickedSignal(0);
}
