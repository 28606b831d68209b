#pragma once
// Reference drawings of photos: a Draft is one drawing file (key "D" and seven digits) in the album's drawing
// folder; the DraftList of the photo list holds the drawings of all photos and hands out drawing keys.
#include "album/HeldKeys.h"
#include "common/FileFunctions.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class DraftList;
class PropertyList;
class QAbstractItemModel;
class Draft;
using DraftPtr = std::shared_ptr<Draft>;

class Draft {
public:
    Draft() = default;
    Draft(const Draft&) = delete;
    Draft& operator=(const Draft&) = delete;

    // The album's drawing folder, ending with a separator.
    const QString& DraftFolder() const { return m_draftFolder; }
    void setDraftFolder(const QString& folder) { m_draftFolder = folder; }
    // The list that made the drawing (non-owning).
    DraftList* Parent() const { return m_parent; }
    void setParent(DraftList* list) { m_parent = list; }
    const QString& key() const { return m_key; }
    // A drawing held by lists tells each of them of its new key (DraftList::keyChanged).
    void setKey(const QString& key);
    // The key followed by the file's extension.
    const QString& DraftFileName() const { return m_fileName; }
    void setDraftFileName(const QString& name) { m_fileName = name; }
    // The drawing file in the drawing folder; "" for a name that is no bare file name.
    QString DraftFullPath() const { return FileInFolder(m_draftFolder, m_fileName); }

private:
    QString m_draftFolder;
    DraftList* m_parent = nullptr;
    QString m_key;
    KeyHolders<DraftList> m_holders; // the lists that hold the drawing (DraftList::Add, Remove)
    friend class DraftList;
    QString m_fileName;
};

class DraftList {
public:
    DraftList() = default;
    ~DraftList();
    DraftList(const DraftList&) = delete;
    DraftList& operator=(const DraftList&) = delete;

    const QString& DraftFolder() const { return m_draftFolder; }
    void setDraftFolder(const QString& folder) { m_draftFolder = folder; }

    // Appends `draft`, or a new drawing (parent this list, the list's folder) when none is given.
    DraftPtr Add(DraftPtr draft = {});
    // The next drawing key "D" + seven digits; see PhotoList::GetNewKey.
    QString GetNewKey();
    // Removes the first drawing with that key: its file is deleted when it exists (an AppError when that fails,
    // and the drawing stays), then it leaves the list. An unknown key does nothing.
    void Remove(const QString& key);
    bool IsExists(const QString& key) const { return Item(key) != nullptr; }
    DraftPtr Item(const QString& key) const;
    int count() const { return static_cast<int>(m_items.size()); }

    const QList<DraftPtr>& items() const { return m_items; }
    QList<DraftPtr>::const_iterator begin() const { return m_items.cbegin(); }
    QList<DraftPtr>::const_iterator end() const { return m_items.cend(); }

private:
    friend class Draft;
    // Whether a drawing of the list holds `key`: the keys are kept beside the list once asked, so that handing out many
    // new keys does not scan the list for each.
    bool keyTaken(const QString& key);
    void keepKey(const QString& key, int change);
    // A drawing of the list that held `before` took another key.
    void keyChanged(const QString& before, const QString& after);

    QList<DraftPtr> m_items;
    QString m_draftFolder;
    qint32 m_counter = 0;
    HeldKeys m_keys; // keyTaken
};

// Copies row `row` (1-based) of the reference-drawing grid into the attribute list: for every column the key is
// `keyPrefix` followed by the last three characters of that column's text in row 6. False on the first column
// whose attribute is missing. Rows and columns of `grid` are 1-based here (model row r is grid row r + 1).
bool ReadDraftProperties(const QAbstractItemModel& grid, PropertyList& list, const QString& keyPrefix, int row);
