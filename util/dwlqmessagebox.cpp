#include "util/dwlqmessagebox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTextCodec>

namespace {

// The fixed texts in GB18030.
const char okText[] = "  \xc8\xb7  \xb6\xa8  ";
const char cancelText[] = "  \xc8\xa1  \xcf\xfb  ";

struct FixedBox
{
    const char *context; // the class whose translations the texts have
    QMessageBox::Icon icon;
    const char *title;
    bool hasCancel; // OK and Cancel, or OK alone
};

// In the order of DWLQMessageBox::Kind.
const FixedBox fixedBoxes[] = {
        {"DWLQWarningBox", QMessageBox::Warning, "\xbe\xaf\xb8\xe6", false},
        {"DWLQInformationBox", QMessageBox::Information, "\xcc\xe1 \xca\xbe", false},
        {"DWLQConfirmBox", QMessageBox::Information, "\xcc\xe1\xca\xbe", true},
};

// The same texts as the sources of their translations (which are looked up
// by their UTF-8 form).
[[maybe_unused]] const char *const translationSources[] = {
        QT_TRANSLATE_NOOP("DWLQWarningBox", "警告"),
        QT_TRANSLATE_NOOP("DWLQWarningBox", "  确  定  "),
        QT_TRANSLATE_NOOP("DWLQInformationBox", "提 示"),
        QT_TRANSLATE_NOOP("DWLQInformationBox", "  确  定  "),
        QT_TRANSLATE_NOOP("DWLQConfirmBox", "提示"),
        QT_TRANSLATE_NOOP("DWLQConfirmBox", "  确  定  "),
        QT_TRANSLATE_NOOP("DWLQConfirmBox", "  取  消  "),
};

// A fixed text decoded from GB18030, in the language of the translator in place.
QString fixedText(const FixedBox &box, QTextCodec *codec, const char *text)
{
    return QCoreApplication::translate(box.context, codec->toUnicode(text).toUtf8().constData());
}

void applyButtonText(QAbstractButton *button, const FixedBox &box, QTextCodec *codec,
                     const char *text)
{
    if (button && codec)
        button->setText(fixedText(box, codec, text));
}

} // namespace

DWLQMessageBox::DWLQMessageBox(QWidget *parent, Kind kind)
    : QMessageBox(parent)
    , textCodec(QTextCodec::codecForName("GB18030"))
{
    const FixedBox &box = fixedBoxes[kind];
    setIcon(box.icon);
    if (textCodec)
        setWindowTitle(fixedText(box, textCodec, box.title));
    setStandardButtons(box.hasCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok);
    applyButtonText(button(QMessageBox::Ok), box, textCodec, okText);
    if (box.hasCancel)
        applyButtonText(button(QMessageBox::Cancel), box, textCodec, cancelText);
}

void DWLQMessageBox::setMessage(const QString &text)
{
    setText(QStringLiteral("<span style=\"font-size: 10pt; color: black;\">%1</span>").arg(text));
}
