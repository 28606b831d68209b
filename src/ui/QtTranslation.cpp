/*
 * Loads Qt's "qtbase" catalogue for the locale and installs it into the application; for Japanese
 * it also installs a small translator that supplies the file icon provider's type words. Both
 * translators are children of the application object, the word translator through the catalogue
 * translator.
 */
#include "ui/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// The words of Qt's file icon provider (the type column of the file dialogs and folder trees) that Qt's Japanese
// catalogue does not hold.
class MissingQtWords : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Reports itself as non-empty although it loads no file, so Qt still asks it for translations.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // Only the two icon-provider contexts are answered; an empty string tells Qt to keep
        // looking in the other translators.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return QString();
        static const struct {
            const char* english;
            const char16_t* japanese;
        } words[] = {
            {"Folder", u"フォルダー"},       {"Drive", u"ドライブ"},   {"File", u"ファイル"},
            {"Shortcut", u"ショートカット"}, {"Alias", u"エイリアス"}, {"Unknown", u"不明"},
        };
        for (const auto& w : words)
            if (qstrcmp(sourceText, w.english) == 0)
                return QString::fromUtf16(w.japanese);
        return QString();
    }
};

} // namespace

QTranslator* InstallQtTranslation(const QLocale& locale)
{
    // If loading fails, unique_ptr deletes the translator, so nothing is installed and nullptr is
    // returned.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    // Qt searches the translators installed last first, so the catalogue installed next is asked
    // first, and these words are used only when it has none. Their parent is the catalogue
    // translator, so they are deleted with it.
    if (locale.language() == QLocale::Japanese)
        QCoreApplication::installTranslator(new MissingQtWords(translator.get()));
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}
