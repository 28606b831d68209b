#pragma once
// An environment file: which standard and which folders the program works with, as an ordered list of
// name/value pairs. Names may repeat; a lookup finds the first. The process-wide list is Glob().Environments.
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

// Names the program reads.
namespace EnvironmentName {
inline const QString TemplateFolder = QStringLiteral("TemplateFolder");           // below the program folder
inline const QString DefaultTemplateName = QStringLiteral("DefaultTemplateName"); // preselected for a new album
inline const QString MasterFolder = QStringLiteral("MasterFolder");               // below the data folder
inline const QString DefaultMasterName = QStringLiteral("DefaultMasterName");     // master of a new album's tree
inline const QString Edition = QStringLiteral("Edition");                         // "工事", "設計" or "一般"
} // namespace EnvironmentName

class Environment {
public:
    Environment() = default;
    Environment(const QString& name, const QVariant& value) : m_name(name), m_value(value) {}

    const QString& getName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    const QVariant& getValue() const { return m_value; }
    void SetValue(const QVariant& value) { m_value = value; }

private:
    QString m_name;
    QVariant m_value;
};

class EnvironmentList {
public:
    // Appends one entry.
    void appendEnvironment(const QString& name, const QVariant& value);
    // The first entry with exactly that name, nullptr when none.
    std::shared_ptr<Environment> getEnvironment(const QString& name) const;
    // The value of the first entry with that name as text, "" when none.
    QString value(const QString& name) const;
    // Appends the entries of an environment file (the children "OrvaneEnv" of the root, attributes "Name" and
    // "Value"); the entries already in the list stay in front. False, without a message, when the file does not
    // load or an entry lacks one of its attributes (the entries read until then stay).
    bool openEnvironmentList(const QString& path);

    int count() const { return static_cast<int>(m_items.size()); }
    const QList<std::shared_ptr<Environment>>& items() const { return m_items; }

private:
    QList<std::shared_ptr<Environment>> m_items;
};
