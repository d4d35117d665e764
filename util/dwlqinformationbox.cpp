#include "util/dwlqinformationbox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTextCodec>

namespace {

// The fixed texts in GB18030.
const char titleText[] = "\xcc\xe1 \xca\xbe";
const char okText[] = "  \xc8\xb7  \xb6\xa8  ";

// The same texts as the sources of their translations (which are looked up
// by their UTF-8 form).
[[maybe_unused]] const char *const translationSources[] = {
        QT_TRANSLATE_NOOP("DWLQInformationBox", "提 示"),
        QT_TRANSLATE_NOOP("DWLQInformationBox", "  确  定  "),
};

// A fixed text decoded from GB18030, in the language of the translator in place.
QString fixedText(QTextCodec *codec, const char *text)
{
    return QCoreApplication::translate("DWLQInformationBox",
                                       codec->toUnicode(text).toUtf8().constData());
}

void applyButtonText(QAbstractButton *button, QTextCodec *codec, const char *text)
{
    if (button && codec)
        button->setText(fixedText(codec, text));
}

} // namespace

DWLQInformationBox::DWLQInformationBox(QWidget *parent)
    : QMessageBox(parent)
    , textCodec(QTextCodec::codecForName("GB18030"))
{
    setIcon(QMessageBox::Information);
    if (textCodec)
        setWindowTitle(fixedText(textCodec, titleText));
    setStandardButtons(QMessageBox::Ok);
    applyButtonText(button(QMessageBox::Ok), textCodec, okText);
}

void DWLQInformationBox::setMessage(const QString &text)
{
    setText(QStringLiteral("<span style=\"font-size: 10pt; color: black;\">%1</span>").arg(text));
}
