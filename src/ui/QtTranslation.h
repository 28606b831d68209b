#pragma once
// Qt's own texts (the buttons and labels of the file, font and message dialogs) in the program's language. The
// program speaks Japanese whatever the desktop's language is, so both programs install Qt's Japanese catalogue at
// start, with the few words the catalogue lacks (the folder tree's type column).
#include <QLocale>

class QTranslator;

// The program's language.
inline QLocale ProgramLocale()
{
    return QLocale(QLocale::Japanese, QLocale::Japan);
}

// Installs Qt's own translation for `locale` and, for Japanese, the words Qt's catalogue lacks. The translators
// belong to the application; nullptr when Qt has no translation for the language (or its translations are not
// installed).
QTranslator* InstallQtTranslation(const QLocale& locale = ProgramLocale());
