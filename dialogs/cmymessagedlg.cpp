#include "dialogs/cmymessagedlg.h"

#include "ui_cmymessagedlg.h"

#include <QPixmap>
#include <QPointer>

CMyMessageDlg::CMyMessageDlg(const QPoint *cursorPos, QWidget *parent, const QString &title,
                             const QString &text)
    : HookedDialog<CMyMessageDlg>(parent)
    , ui(new Ui::CMyMessageDlg)
{
    ui->setupUi(this);
    setWindowTitle(title);
    setAttribute(Qt::WA_QuitOnClose, false);
    overButton() = false;
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    ui->labelContent->setText(text);
    ui->labelContent->setStyleSheet(QStringLiteral("color:black"));
    ui->labelContent->setWordWrap(true);

    installEventFilter(this);
    setStyleSheet(QStringLiteral("background-color:rgb(240,240,240)"));
    if (parent && parent->metaObject()->indexOfSignal("closeMessageDlgSignal()") >= 0)
        connect(parent, SIGNAL(closeMessageDlgSignal()), this, SLOT(on_closeDlg()));

    setMouseTracking(true);
    trackButton(ui->btnYes);
    trackButton(ui->btnNo);
    placeAt(cursorPos);
    installHook();
}

CMyMessageDlg::~CMyMessageDlg()
{
    releaseHook();
    delete ui;
    ui = nullptr;
}

void CMyMessageDlg::showInformation()
{
    ui->labelPic->setPixmap(QPixmap(QStringLiteral(":/ctrl/information")));
    ui->btnYes->setVisible(true);
    ui->btnNo->setVisible(false);
    // The dialog may be gone when exec() returns (its parent destroyed while
    // it ran); nothing may follow.
    exec();
}

void CMyMessageDlg::showQuestion()
{
    ui->labelPic->setPixmap(QPixmap(QStringLiteral(":/ctrl/Question")));
    ui->btnYes->setVisible(true);
    ui->btnNo->setVisible(true);
    exec();
}

void CMyMessageDlg::on_btnYes_clicked()
{
    QPointer<CMyMessageDlg> self(this);
    emit btnClickedSignal(1);
    if (!self)
        return;
    releaseHook();
    accept();
}

void CMyMessageDlg::on_btnNo_clicked()
{
    QPointer<CMyMessageDlg> self(this);
    emit btnClickedSignal(0);
    if (!self)
        return;
    releaseHook();
    reject();
}

void CMyMessageDlg::on_closeDlg()
{
    releaseHook();
    reject();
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
