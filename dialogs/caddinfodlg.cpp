#include "dialogs/caddinfodlg.h"

#include "ui_caddinfodlg.h"

#include "util/buttonstyle.h"
#include "util/focusframe.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>

namespace {

int unitWeight(QChar c, bool weighted)
{
    return weighted && c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5 ? 2 : 1;
}

int measure(const QString &text, bool weighted)
{
    return weighted ? CAddInfoDlg::weightedLength(text) : text.size();
}

// The longest start of text that measures at most limit, not ending inside a
// surrogate pair.
QString cutAtEnd(const QString &text, int limit, bool weighted)
{
    int length = 0;
    int total = 0;
    while (length < text.size()) {
        const int next = total + unitWeight(text.at(length), weighted);
        if (next > limit)
            break;
        total = next;
        ++length;
    }
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate()
        && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

} // namespace

CAddInfoDlg::CAddInfoDlg(const QString &title, const QString &content, const QPoint *cursorPos,
                         int modifyMode, QWidget *parent)
    : HookedDialog<CAddInfoDlg>(parent)
    , ui(new Ui::CAddInfoDlg)
    , modifyMode(0)
{
    ui->setupUi(this);
    setStyleSheet(FocusFrame::surfaceSheet(styleSheet(), FocusFrame::Light));

    const QString style =
            FocusFrame::appended(ButtonStyle::button(ButtonStyle::normalColour), FocusFrame::Light);
    ui->btn_OK->setStyleSheet(style);
    ui->btn_cancle->setStyleSheet(style);

    this->modifyMode = modifyMode;

    if (modifyMode == 0) {
        setWindowTitle(windowTitleText());
        ui->textEdit_title->setPlainText(QString());
        ui->textEdit_content->setPlainText(QString());
    } else {
        setWindowTitle(windowTitleText());
        // Shown as plain text: a stored text that looks like markup must come
        // back unchanged when the operator only changes the other field.
        confirmedTexts.title = title;
        confirmedTexts.content = content;
        ui->textEdit_title->setPlainText(title);
        ui->textEdit_content->setPlainText(content);
    }

    // The keyboard starts in the title; Enter in the editors is a line break,
    // on a button it presses it.
    ui->textEdit_title->setFocus();
    ui->btn_OK->setDefault(true);

    setUp(cursorPos, watchedButtons());
}

CAddInfoDlg::~CAddInfoDlg()
{
    delete ui;
    ui = nullptr;
}

int CAddInfoDlg::weightedLength(const QString &text)
{
    int total = 0;
    for (const QChar c : text)
        total += unitWeight(c, true);
    return total;
}

void CAddInfoDlg::limitEditor(QTextEdit *editor, int limit, bool weighted)
{
    const QString text = editor->toPlainText();
    const int length = measure(text, weighted);
    if (length <= limit)
        return;

    const int cursor = editor->textCursor().position();
    const int excess = length - limit;
    const int target = cursor - excess;

    // Remove excess units starting at target; a negative start counts from
    // the end of the text.
    const int start = target < 0 ? target + text.size() : target;
    QString shortened;
    if (start >= 0 && start < text.size()) {
        shortened = text;
        shortened.remove(start, excess);
    } else {
        // The excess lies beyond what can be removed before the cursor (a
        // stored text of many ideographs): cut the text at its end instead.
        shortened = cutAtEnd(text, limit, weighted);
    }

    // Putting the text back runs this handler again for the shortened text.
    QPointer<CAddInfoDlg> self(this);
    editor->setPlainText(shortened);
    if (!self || !ui)
        return;
    if (target >= 0 && target <= editor->toPlainText().size()) {
        QTextCursor c = editor->textCursor();
        c.setPosition(target);
        editor->setTextCursor(c);
    }
}

void CAddInfoDlg::on_textEdit_title_textChanged()
{
    if (ui)
        limitEditor(ui->textEdit_title, titleLimit, false);
}

void CAddInfoDlg::on_textEdit_content_textChanged()
{
    if (ui)
        limitEditor(ui->textEdit_content, contentLimit, true);
}

void CAddInfoDlg::showNotice(const QString &message)
{
    // On the heap: when the panel goes while the box runs, the box goes with
    // this dialog and must not be destroyed a second time.
    QPointer<QMessageBox> box = new QMessageBox(this);
    box->setWindowTitle(tr("提示"));
    box->setIcon(QMessageBox::Information);
    box->setText(QStringLiteral("<font size='3' color='black'>%1</font>").arg(message));
    QPushButton *ok = box->addButton(tr("确定"), QMessageBox::AcceptRole);
    ok->setMinimumWidth(80);
    box->exec();
    delete box;
}

void CAddInfoDlg::on_btn_OK_clicked()
{
    const QString title = ui->textEdit_title->toPlainText();
    const QString content = ui->textEdit_content->toPlainText();
    if (title.trimmed().isEmpty()) {
        showNotice(tr("预录信息文件名不能为空,请重新输入!"));
        return;
    }
    if (content.trimmed().isEmpty()) {
        showNotice(tr("预录信息内容不能为空,请重新输入!"));
        return;
    }

    confirmedTexts = {true, title, content};
    end(Ending::Close, FlagClearing::Always);
}

void CAddInfoDlg::on_btn_cancle_clicked()
{
    end(Ending::Close, FlagClearing::Always);
}

void CAddInfoDlg::on_closeDlg()
{
    end(Ending::Reject);
}

QList<QWidget *> CAddInfoDlg::watchedButtons() const
{
    return {ui->btn_OK, ui->btn_cancle};
}

QString CAddInfoDlg::windowTitleText() const
{
    return modifyMode == 0 ? tr("新增信息") : tr("修改信息");
}

void CAddInfoDlg::changeEvent(QEvent *event)
{
    HookedDialog<CAddInfoDlg>::changeEvent(event);
    // The form's texts in the new language; what the editors hold stays.
    if (event->type() == QEvent::LanguageChange && ui) {
        ui->retranslateUi(this);
        setWindowTitle(windowTitleText());
    }
}
