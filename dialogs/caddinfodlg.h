#ifndef PAPANEL_CADDINFODLG_H
#define PAPANEL_CADDINFODLG_H

#include "dialogs/hookeddialog.h"

#include <QString>

class QPoint;
class QTextEdit;

namespace Ui {
class CAddInfoDlg;
}

// The modal editor of one text broadcast message: a title of at most 125
// characters and a content of at most 250 weighted units (a CJK unified
// ideograph counts 2). OK refuses a blank title or content; otherwise it keeps
// both texts as texts(), which the caller reads once exec() has returned. The
// dialog always closes rejected.
class CAddInfoDlg : public HookedDialog<CAddInfoDlg>
{
    Q_OBJECT

public:
    static constexpr bool logsHookInstall = false;
    static constexpr int titleLimit = 125;
    static constexpr int contentLimit = 250;

    // What the operator confirmed: confirmed is false until a successful OK.
    struct Texts
    {
        bool confirmed = false;
        QString title;
        QString content;
    };

    // modifyMode 0: add mode (empty editors); otherwise modify mode (the
    // editors show title and content). cursorPos may be null.
    CAddInfoDlg(const QString &title, const QString &content, const QPoint *cursorPos,
                int modifyMode, QWidget *parent);
    ~CAddInfoDlg() override;

    const Texts &texts() const { return confirmedTexts; }

    // The length the content limit counts: 2 for every 16-bit unit from
    // U+4E00 to U+9FA5, 1 for every other unit.
    static int weightedLength(const QString &text);

private slots:
    void on_btn_OK_clicked();
    void on_btn_cancle_clicked();
    void on_textEdit_title_textChanged();
    void on_textEdit_content_textChanged();

public slots:
    // Closes the dialog as rejected, without a signal.
    void on_closeDlg();

protected:
    QList<QWidget *> watchedButtons() const override;
    void changeEvent(QEvent *event) override;

private:
    // Keeps an editor within its limit: the excess is removed before the
    // cursor, or, where that removes nothing, from the end of the text.
    void limitEditor(QTextEdit *editor, int limit, bool weighted);
    void showNotice(const QString &message);
    // "New message" or "modify message", after the mode.
    QString windowTitleText() const;

    Ui::CAddInfoDlg *ui;
    Texts confirmedTexts;
    int modifyMode;
};

#endif // PAPANEL_CADDINFODLG_H
