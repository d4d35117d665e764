/*
 * Switches the panel's texts between the built-in Chinese and an English translator. Everything
 * goes through one process-wide record of what the library has put in place: install() first
 * clears it with remove(), then registers the embedded data, loads the translator and notes both.
 * remove() undoes them in the opposite order and may be called at any time, also twice.
 */
#include "plugin/panellanguage.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtGlobal>

#include <memory>

// The compiled translations, embedded apart from the images (they are made
// at build time).
static void initTranslationResources()
{
    // The macro declares a function of the global namespace, so it cannot stand inside a namespace
    // or a class member there.
    Q_INIT_RESOURCE(papanel_i18n);
}

static void cleanupTranslationResources()
{
    Q_CLEANUP_RESOURCE(papanel_i18n);
}

namespace {

struct Installed
{
    QTranslator *translator = nullptr;
    PanelLanguage::Language language = PanelLanguage::Chinese;
    // Kept apart from the translator, so that remove() can unregister the data even when loading
    // failed.
    bool resources = false;
};

Installed &installed()
{
    static Installed state;
    return state;
}

} // namespace

PanelLanguage::Language PanelLanguage::fromName(const QByteArray &name)
{
    return name.trimmed().toLower() == "en" ? English : Chinese;
}

PanelLanguage::Language PanelLanguage::requested()
{
    return fromName(qgetenv("PAPANEL_LANG"));
}

bool PanelLanguage::install(Language language)
{
    remove();
    if (language == Chinese)
        return true;
    if (!QCoreApplication::instance())
        return false;

    Installed &state = installed();
    initTranslationResources();
    state.resources = true;
    // The translator reads the embedded data in place: it must be gone before
    // the resource is unregistered.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/papanel_en.qm"))
        || !QCoreApplication::installTranslator(translator.get())) {
        // The record does not hold this translator yet, so remove() below would only drop the
        // data; it has to be deleted first.
        translator.reset();
        remove();
        return false;
    }
    state.translator = translator.release();
    state.language = language;
    return true;
}

void PanelLanguage::remove()
{
    Installed &state = installed();
    if (QTranslator *translator = state.translator) {
        state.translator = nullptr;
        state.language = Chinese;
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    if (state.resources) {
        state.resources = false;
        cleanupTranslationResources();
    }
}

PanelLanguage::Language PanelLanguage::current()
{
    return installed().language;
}
