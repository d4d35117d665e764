#include "util/dwlqconfirmbox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTextCodec>

namespace {

// The fixed texts in GB18030.
const char titleText[] = "\xcc\xe1\xca\xbe";
const char okText[] = "  \xc8\xb7  \xb6\xa8  ";
const char cancelText[] = "  \xc8\xa1  \xcf\xfb  ";

// The same texts as the sources of their translations (which are looked up
// by their UTF-8 form).
[[maybe_unused]] const char *const translationSources[] = {
        QT_TRANSLATE_NOOP("DWLQConfirmBox", "提示"),
        QT_TRANSLATE_NOOP("DWLQConfirmBox", "  确  定  "),
        QT_TRANSLATE_NOOP("DWLQConfirmBox", "  取  消  "),
};

// A fixed text decoded from GB18030, in the language of the translator in place.
QString fixedText(QTextCodec *codec, const char *text)
{
    return QCoreApplication::translate("DWLQConfirmBox",
                                       codec->toUnicode(text).toUtf8().constData());
}

void applyButtonText(QAbstractButton *button, QTextCodec *codec, const char *text)
{
    if (button && codec)
        button->setText(fixedText(codec, text));
}

} // namespace

DWLQConfirmBox::DWLQConfirmBox(QWidget *parent)
    : QMessageBox(parent)
    , textCodec(QTextCodec::codecForName("GB18030"))
{
    setIcon(QMessageBox::Information);
    if (textCodec)
        setWindowTitle(fixedText(textCodec, titleText));
    setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    applyButtonText(button(QMessageBox::Ok), textCodec, okText);
    applyButtonText(button(QMessageBox::Cancel), textCodec, cancelText);
}

void DWLQConfirmBox::setMessage(const QString &text)
{
    setText(QStringLiteral("<span style=\"font-size: 10pt; color: black;\">%1</span>").arg(text));
}
