#include "album/RecMailList.h"

#include "album/ImportSource.h"
#include "common/FileFunctions.h"

#include <QDir>
#include <QFileInfo>

RecMailList::RecMailList(const QString& storeFolder) : m_storeFolder(storeFolder) {}

RecMailList::~RecMailList() = default;

RecMail* RecMailList::Add()
{
    m_mails.push_back(std::make_unique<RecMail>(m_storeFolder));
    return m_mails.back().get();
}

RecMail* RecMailList::Item(const QString& key) const
{
    for (const auto& mail : m_mails) {
        if (mail->key() == key)
            return mail.get();
    }
    return nullptr;
}

bool RecMailList::Remove(const QString& key, QString* error)
{
    const auto it = std::find_if(m_mails.begin(), m_mails.end(), [&](const auto& m) { return m->key() == key; });
    if (it == m_mails.end())
        return true;
    const QString folder = (*it)->PhotoDir();
    m_mails.erase(it);
    if (folder.isEmpty())
        return true;
    const QString path = folder.chopped(1);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    // A link in place of the folder is removed itself, nothing it points to is touched (DeleteFolderIfExists never
    // follows a link); a folder outside the store is not removed.
    if (!info.isSymLink() && !ImportSource::LiesInside(path, m_storeFolder)) {
        if (error)
            *error = QStringLiteral("メールのフォルダがメール保存フォルダの外にあります: ") + path;
        return false;
    }
    if (!DeleteFolderIfExists(path)) {
        if (error)
            *error = QStringLiteral("メールのフォルダを削除できません: ") + QDir::toNativeSeparators(path);
        return false;
    }
    return true;
}
