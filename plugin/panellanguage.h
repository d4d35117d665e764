#ifndef PAPANEL_PANELLANGUAGE_H
#define PAPANEL_PANELLANGUAGE_H

#include <QByteArray>

// The language of the panel's and the dialogs' texts. They are written in
// Chinese, and Chinese is what the panel shows unless the process asks for
// English with PAPANEL_LANG=en; the process's locale plays no part. English
// comes from a translator that the library puts on the application.
// Everything here runs on the host's user-interface thread.
class PanelLanguage
{
public:
    enum Language { Chinese, English };

    // The language a value of PAPANEL_LANG names: English for "en" (in any
    // case, blanks around it ignored); Chinese for "zh", for an empty value
    // and for every other value.
    static Language fromName(const QByteArray &name);
    // The language PAPANEL_LANG asks for; Chinese when it is not set.
    static Language requested();

    // Puts the translator of the language on the application in place of the
    // one the library put there before; Chinese needs none. Translators that
    // the host installed stay as they are. Returns false, leaving the texts
    // Chinese, when there is no application object or the translation cannot
    // be loaded. The application sends every widget a language change.
    static bool install(Language language);
    // Takes the library's translator off the application and releases it, if
    // there is one.
    static void remove();
    // The language of the library's translator in place (Chinese: none).
    static Language current();
};

#endif // PAPANEL_PANELLANGUAGE_H
