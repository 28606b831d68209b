#pragma once
// The received mails in the order added. Removing a mail deletes its folder in the mail store.
#include "album/RecMail.h"

#include <memory>
#include <vector>

class RecMailList {
public:
    explicit RecMailList(const QString& storeFolder);
    ~RecMailList();

    const QString& storeFolder() const { return m_storeFolder; }

    // A new mail, appended; the caller sets its key and values.
    RecMail* Add();
    // The first mail with that key; nullptr when none.
    RecMail* Item(const QString& key) const;
    bool IsExists(const QString& key) const { return Item(key) != nullptr; }
    // Takes the first mail with that key out of the list and deletes its folder with its contents when the folder
    // is there. False with the reason in `error` when the folder cannot be deleted (the mail is out of the list
    // then too) or does not lie inside the store (it is left alone). A key not in the list changes nothing.
    bool Remove(const QString& key, QString* error = nullptr);
    int count() const { return int(m_mails.size()); }

    // The mails in list order.
    auto begin() const { return m_mails.begin(); }
    auto end() const { return m_mails.end(); }

private:
    QString m_storeFolder;
    std::vector<std::unique_ptr<RecMail>> m_mails;
};
