/*
 * Resolves names to paths first and caches each step per run: path() is keyed by folder and name,
 * lines() and xml() by the resolved path. A refused, missing or unreadable file is remembered as
 * well, so neither its message nor its read repeats until clear().
 */
#include "check/CheckFiles.h"

#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/StandardDefinition.h"
#include "common/XmlHelpers.h"
#include "platform/TextCodec.h"

#include <QFileInfo>

CheckFiles::CheckFiles(QString programFolder) : m_programFolder(std::move(programFolder)) {}

void CheckFiles::clear()
{
    m_paths.clear();
    m_lines.clear();
    m_xml.clear();
}

QString CheckFiles::path(const QString& folder, const QString& name, const QString& title)
{
    if (name.isEmpty())
        return QString();
    const QString key = folder + QLatin1Char('/') + name;
    if (const auto it = m_paths.constFind(key); it != m_paths.cend())
        return *it;
    QString found;
    if (IsBareFileName(name)) {
        found = NativePath(m_programFolder + QLatin1Char('/') + key);
    } else {
        MsgBox(QStringLiteral("使用できないファイル名が指定されています。\r\n") + name, MB::OKOnly | MB::Exclamation,
               title);
    }
    // A refused name is stored too, as "", so its message appears once per run for that folder and
    // name.
    m_paths.insert(key, found);
    return found;
}

const QStringList* CheckFiles::lines(const QString& folder, const QString& name, const QString& title)
{
    const QString file = path(folder, name, title);
    if (file.isEmpty())
        return nullptr;
    auto it = m_lines.find(file);
    if (it == m_lines.end()) {
        std::optional<QStringList> read;
        if (QFileInfo(file).isFile()) {
            bool ok = false;
            QStringList text = platform::readLinesCp932(file, &ok);
            if (ok)
                read = std::move(text);
        }
        // A missing or unreadable file is cached as no value, so later calls return null without
        // reading again.
        it = m_lines.insert(file, std::move(read));
    }
    return it->has_value() ? &**it : nullptr;
}

XmlNode CheckFiles::xml(const QString& folder, const QString& name, const QString& title, bool* found)
{
    const QString file = path(folder, name, title);
    // found is reset first, so it is false for an empty or refused name too.
    if (found)
        *found = false;
    if (file.isEmpty())
        return XmlNode();
    auto it = m_xml.find(file);
    if (it == m_xml.end()) {
        XmlEntry entry;
        entry.found = QFileInfo(file).isFile();
        if (entry.found)
            entry.root = LoadXML(file);
        // Caching the entry, null root included, keeps LoadXML from running again, so its
        // parse-error message shows only the first time.
        it = m_xml.insert(file, entry);
    }
    if (found)
        *found = it->found;
    return it->root;
}
