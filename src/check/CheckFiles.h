#pragma once
// The installation files the rules of a data check read from the program folder: rule files in "Def", the works
// definition in "Yoryo", code lists, masters, guideline lists and the special-photo tables in "IniFiles". A name
// taken from a definition or a rule element must be a bare file name inside its folder; any other is refused with
// a message. Each file is read at most once per run (clear() starts the next run), so a rule that asks for the
// same code list for every item reads it once.
#include "common/XmlDocument.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class CheckFiles {
public:
    // The folders below the program folder.
    static inline const QString kDef = QStringLiteral("Def");
    static inline const QString kIniFiles = QStringLiteral("IniFiles");
    static inline const QString kKeyWord = QStringLiteral("IniFiles/KeyWord");

    explicit CheckFiles(QString programFolder = QString());

    // Forgets what was read (a new run reads the files again).
    void clear();

    // The native path of the file `name` in `folder`, found whatever its case; "" for an empty name, and "" after
    // the refusal message (titled `title`, once per run and name) when `name` is not a bare file name.
    QString path(const QString& folder, const QString& name, const QString& title);
    // The lines of a text file in code page 932; nothing when the name is empty or refused, or the file is missing
    // or cannot be read.
    const QStringList* lines(const QString& folder, const QString& name, const QString& title);
    // The document element of an XML file; null when the name is empty or refused, or the file is missing (`found`
    // false) or does not load (the parse-error message, shown the first time).
    XmlNode xml(const QString& folder, const QString& name, const QString& title, bool* found = nullptr);

private:
    struct XmlEntry {
        bool found = false;
        XmlNode root;
    };

    QString m_programFolder;
    QHash<QString, QString> m_paths;
    QHash<QString, std::optional<QStringList>> m_lines;
    QHash<QString, XmlEntry> m_xml;
};
