#pragma once
// The photo search and its replace: up to three conditions on attribute texts ("And" binds before "Or"), a folder
// scope, the list of matching photos and the hit last shown. The state lives for the whole run of the program
// (shared()), so that the folder tree steps through the hits with F3 and Shift+F3 after the search window closed.
//
// A condition holds for an attribute when its value, as text, contains the condition's text: characters compared as
// they are (case and width count). A condition on all attributes looks at the visible attributes of a photo; one on
// the k-th visible attribute of the album's photo template at the photo's attribute of that key. The folder scope is
// the folder and the folders below it.
//
// Replacing never changes a locked attribute, a check box or an identifier item (the photo's file name and the file
// names of its reference drawings): the photo's rows and files are found by them.
#include "album/Photo.h"
#include "album/PhotoList.h"

#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class SearchPhotoMod {
public:
    enum Connector { And = 0, Or = 1 };

    // The state of the program's search.
    static SearchPhotoMod& shared();

    // ---- Conditions (the search window stores them before each search)
    // The attribute of each condition: 0 (or -1) all attributes, k >= 1 the k-th visible attribute of the template.
    std::array<int, 3> SearchProperty{0, 0, 0};
    // The text of each condition; an empty text switches its condition off.
    std::array<QString, 3> SearchText;
    // The connector after condition 1 and after condition 2.
    std::array<int, 2> SearchAndOr{And, And};
    // The replacement text of the replace commands.
    QString SearchReplaceText;

    // Resets the conditions, the folder, the replacement, the result and the position (an album was opened).
    void ClearSearchCondition();
    // The folder whose photos are searched, with the folders below it; "" for all.
    const QString& SearchFolderPath() const { return m_folderPath; }
    void setSearchFolderPath(const QString& path) { m_folderPath = path; }
    // The album's photos; the module keeps a copy of their attribute template.
    void setSourcePhotoList(PhotoList* photos);
    PhotoList* SourcePhotoList() const { return m_source; }
    // Set while the replace commands drive the search: the attribute just shown still counts as a hit.
    bool ReplaceMode() const { return m_replaceMode; }
    void setReplaceMode(bool on) { m_replaceMode = on; }

    // The matching photos (nullptr: no search took place).
    void SetResultPhotoList(std::shared_ptr<PhotoList> list);
    std::shared_ptr<PhotoList> GetResultPhotoList() const { return m_result; }
    // The hit last shown, or nulls.
    const PhotoPtr& CurrentPhoto() const { return m_currentPhoto; }
    const PropertyPtr& CurrentProperty() const { return m_currentProperty; }

    // The next hit into `photo` and `property` (nulls at the end, after the end message). With `rebuild` the result
    // list is built anew first ("no photo found" message when empty). Returns the result list, or nullptr when no
    // search took place (no text in condition 1, no result list, or nothing found).
    std::shared_ptr<PhotoList> SearchNext(bool rebuild, PhotoPtr& photo, PropertyPtr& property);
    // The previous hit, the same way (the end message at the first photo).
    void SearchPrevious(PhotoPtr& photo, PropertyPtr& property);
    // Replace everywhere the search text (condition 1) finds: returns the number of values changed and puts the last
    // changed photo and attribute into the outs. A row that cannot be written gets its old value back in memory and
    // ends the run after the message titled "changePhotoModule".
    int changePhotoModule(PhotoPtr& photo, PropertyPtr& property);

    // ---- Rules the window shares
    // Whether an attribute may be changed by a replace (not locked, no check box, no identifier item).
    static bool IsReplaceable(const Property& property);
    // The photo's file name or a reference drawing's file name.
    static bool IsIdentifierItem(const QString& key);
    // The value after replacing `search` by `replacement` in one pass from the left; a value that leaves the
    // attribute's choice list gives the old value back.
    static QString ReplacedValue(const Property& property, const QString& search, const QString& replacement);
    // Replaces in the attribute's value and writes the photo's row. Unchanged (false, nothing written) when the
    // value stays the same; a failed write restores the old value, shows the message under `failureTitle` and sets
    // `writeFailed`.
    static bool ReplaceInProperty(Photo& photo, Property& property, const QString& search, const QString& replacement,
                                  const QString& failureTitle, bool& writeFailed);

    // The matching photos of the source in result order (groups first, then the album's order).
    QList<PhotoPtr> BuildResultList() const;
    // The hits of one photo in the order found.
    QList<PropertyPtr> CollectHits(const Photo& photo) const;

private:
    bool conditionHoldsFor(const Photo& photo, const Property& property, int i) const;
    bool conditionHolds(const Photo& photo, int i) const;
    bool photoMatchesFrom(const Photo& photo, int i) const;
    bool collectConditionHits(const Photo& photo, int i, QList<PropertyPtr>& hits) const;
    void addHit(const Photo& photo, const PropertyPtr& property, int i, QList<PropertyPtr>& hits) const;
    // The first condition with text of each group.
    QList<int> groupStarts() const;
    // The condition after `i` that continues its group ("And"), skipping conditions without text; -1 at the end.
    int nextInGroup(int i) const;
    bool inScope(const Photo& photo) const;
    void clearPosition(PhotoPtr& photo, PropertyPtr& property);

    QString m_folderPath;
    QPointer<PhotoList> m_source;
    PropertyListPtr m_template;
    bool m_replaceMode = false;
    std::shared_ptr<PhotoList> m_result;
    PhotoPtr m_currentPhoto;
    PropertyPtr m_currentProperty;
};
