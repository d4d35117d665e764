#include "util/dwlqinformationbox.h"

#include <QAbstractButton>
#include <QTextCodec>

namespace {

// The fixed texts in GB18030.
const char titleText[] = "\xcc\xe1 \xca\xbe";
const char okText[] = "  \xc8\xb7  \xb6\xa8  ";

void applyButtonText(QAbstractButton *button, QTextCodec *codec, const char *text)
{
    if (button && codec)
        button->setText(codec->toUnicode(text));
}

} // namespace

DWLQInformationBox::DWLQInformationBox(QWidget *parent)
    : QMessageBox(parent)
    , textCodec(QTextCodec::codecForName("GB18030"))
{
    setIcon(QMessageBox::Information);
    if (textCodec)
        setWindowTitle(textCodec->toUnicode(titleText));
    setStandardButtons(QMessageBox::Ok);
    applyButtonText(button(QMessageBox::Ok), textCodec, okText);
}

void DWLQInformationBox::setMessage(const QString &text)
{
    setText(QStringLiteral("<span style=\"font-size: 10pt; color: black;\">%1</span>").arg(text));
}
