/*
 * Keeps drawings and the lists that hold them in step. Each drawing records every list it has
 * joined, so a new key from setKey reaches the key counts of every such list. Add and Remove join
 * or leave a list and count the key up or down, and GetNewKey asks those counts through keyTaken.
 * Remove deletes the drawing's file before the drawing leaves the list. ReadDraftProperties copies
 * one grid row into an attribute list.
 */
#include "album/Draft.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumFiles.h"
#include "album/AlbumImport.h"
#include "album/ModelErrors.h"
#include "album/PropertyList.h"
#include "common/AlbumFiles.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>

#include <algorithm>

void Draft::setKey(const QString& key)
{
    // An unchanged key returns early, so no list is told of a change that did not happen.
    if (key == m_key)
        return;
    // The old key is kept so that each list can move its count from it to the new key.
    const QString before = m_key;
    m_key = key;
    m_holders.each([&](DraftList* list) { list->keyChanged(before, m_key); });
}

DraftList::~DraftList()
{
    // Each drawing leaves this list's holders, so a later setKey never calls a list that is gone.
    // The parent is cleared only when this list made the drawing.
    for (const DraftPtr& d : m_items) {
        d->m_holders.leave(this);
        if (d->Parent() == this)
            d->setParent(nullptr);
    }
}

DraftPtr DraftList::Add(DraftPtr draft)
{
    // A given drawing keeps its own parent and folder; only a made one gets this list's.
    if (!draft) {
        draft = std::make_shared<Draft>();
        draft->setParent(this);
        draft->setDraftFolder(m_draftFolder);
    }
    m_items.append(draft);
    draft->m_holders.join(this);
    // The key is counted up even when another drawing already holds it; Remove counts it down
    // again.
    keepKey(draft->key(), 1);
    return draft;
}

QString DraftList::GetNewKey()
{
    const auto keysOfItems = [this] {
        QStringList keys;
        for (const DraftPtr& item : m_items)
            keys << item->key();
        return keys;
    };
    // No number is left after the greatest: refused as the album import refuses, naming the drawing that holds it.
    return NewModelKeyOrRefuse(QStringLiteral("D"), m_counter, keysOfItems, [this](const QString& k) { return keyTaken(k); },
                               [this](const QString& greatest) {
                                   // An empty greatest key has no holder, so the message names no
                                   // file.
                                   const DraftPtr holder = greatest.isEmpty() ? DraftPtr() : Item(greatest);
                                   return AlbumImport::DrawingNumbersUsedUpText(PhotoNumberOf(greatest),
                                                          holder ? holder->DraftFileName() : QString());
                               });
}

bool DraftList::keyTaken(const QString& key)
{
    return m_keys.contains(key, m_items);
}

void DraftList::keepKey(const QString& key, int change)
{
    m_keys.keep(key, change);
}

void DraftList::keyChanged(const QString& before, const QString& after)
{
    m_keys.changed(before, after);
}

void DraftList::Remove(const QString& key)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const DraftPtr d = m_items.at(i);
        if (d->key() != key)
            continue;
        // Removed beneath the album's files handle: a drawing that is a link loses the link, never what it leads
        // to, and a drawing folder that leads out of the files folder is refused, naming the file.
        // A file of the drawing's name in another letter case is taken for its own unless another drawing names it.
        const auto namedByAnother = [&](const QString& fileName) {
            return std::any_of(m_items.cbegin(), m_items.cend(), [&](const DraftPtr& other) {
                return other != d && other->DraftFileName() == fileName;
            });
        };
        // The file goes first: when removing it fails, the AppError is thrown before the drawing
        // leaves the list or its key is counted down.
        if (int why = 0;
            !d->DraftFileName().isEmpty() && !RemoveAlbumFile(d->DraftFullPath(), &why, namedByAnother)) {
            throw AppError(75,
                           QStringLiteral("パス/ファイル アクセス エラーです。\r\n")
                               + QDir::toNativeSeparators(NativePath(d->DraftFullPath())),
                           QStringLiteral("DraftList.Remove"));
        }
        if (d->Parent() == this)
            d->setParent(nullptr);
        m_items.removeAt(i);
        d->m_holders.leave(this);
        keepKey(key, -1);
        return;
    }
}

DraftPtr DraftList::Item(const QString& key) const
{
    for (const DraftPtr& d : m_items) {
        if (d->key() == key)
            return d;
    }
    return nullptr;
}

bool ReadDraftProperties(const QAbstractItemModel& grid, PropertyList& list, const QString& keyPrefix, int row)
{
    // Converts the 1-based grid position to the model's 0-based one: cell(6, 1) reads model index
    // (5, 0).
    auto cell = [&grid](int r, int c) { return grid.data(grid.index(r - 1, c - 1)).toString(); };
    const int columns = grid.columnCount();
    for (int col = 1; col <= columns; ++col) {
        const QString text = cell(row, col);
        const QString header = cell(6, col);
        // With keyPrefix "X" and a header text ending in "abc", the attribute looked up is "Xabc".
        const PropertyPtr p = list.Item(keyPrefix + header.right(3));
        if (!p)
            return false;
        // Attributes set before a missing one stay set when the answer is false.
        p->setValue(text);
    }
    return true;
}
