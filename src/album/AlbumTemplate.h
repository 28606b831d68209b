#pragma once
// A template file: which album attributes and which photo attributes an album of a standard has (with captions,
// types, input kinds, choices, flags and initial values), the names of the standard's master files and the
// encoding of its delivery data.
#include "album/PropertyList.h"

#include <QString>

#include <optional>

class XmlNode;

class AlbumTemplate {
public:
    // The lists of the file read last; nullptr while the file lacked the element.
    const PropertyListPtr& BasePropertyList() const { return m_base; }
    const PropertyListPtr& AlbumPropertyList() const { return m_album; }
    const PropertyListPtr& PhotoPropertyList() const { return m_photo; }
    // The file read last.
    const QString& path() const { return m_path; }

    // Whether an album of that kind and edition may do without its template: a general album of the normal edition.
    static bool MayDoWithout(bool generalAlbum, const QString& editionCode)
    {
        return generalAlbum && !editionCode.startsWith(QLatin1Char('1'));
    }
    // Lets OpenTemplate answer empty lists for a file that does not load (MayDoWithout). Off unless set.
    void setAllowMissing(bool allow) { m_allowMissing = allow; }

    // Reads the template at `path` (children of the root in order: "Master" and "Tree" name the master files,
    // "Nohin" the delivery encoding, the three list elements give one Property per child element; a list element
    // met twice is read again). A file that does not load gives three empty lists and true when the album may do
    // without its template; otherwise, and on any item that does not convert, the warning
    // "テンプレート読込みエラー（<path>）" and false. Nothing of the program changes: an album still open keeps its
    // master files, its delivery encoding and its drawing columns while another album's template is looked at.
    bool ReadTemplate(const QString& path);
    // Hands what the template read names to the program: its master files, its delivery encoding, and the drawing
    // columns when one of its items is the first drawing file name.
    void ApplyToProgram() const;
    // ReadTemplate, then ApplyToProgram when it was read.
    bool OpenTemplate(const QString& path);

    // The delivery encoding a template's root names: the "encoding" of its last "Nohin" element; unset without one.
    static std::optional<QString> NohinEncodingOf(const XmlNode& root);
    // Whether the delivery files are UTF-8 for the delivery encoding `encoding` (NohinEncodingOf, as the program holds
    // it while it writes them); they are Shift_JIS otherwise.
    static bool DeliversUtf8(const QString& encoding)
    {
        return encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0;
    }

    // ---- Where templates lie. The program folder is read-only: the templates users make go to a folder of the
    // per-user data folder that belongs to the template folder of the installation ("Templates" and the folder's
    // name). A template is looked for there first, then in the installation's folder.
    // The per-user folder of the installation's template folder `templateFolder`, ending with "/".
    static QString UserTemplateFolder(const QString& templateFolder);
    // The file of the template `path` (the installation's folder and the name): the per-user file when there is
    // one, else `path` itself.
    static QString ResolvePath(const QString& path);

private:
    bool readList(const XmlNode& element, PropertyListPtr& list);

    bool m_allowMissing = false;
    QString m_path;
    // What ApplyToProgram hands on; unset when the template lacked the element.
    std::optional<QString> m_masterFile;
    std::optional<QString> m_treeFile;
    std::optional<QString> m_nohinEncoding;
    bool m_hasDraftColumns = false;
    PropertyListPtr m_base;
    PropertyListPtr m_album;
    PropertyListPtr m_photo;
};
