#pragma once
// The one way the program writes its files: never through a symbolic link. A per-user file (settings, profiles,
// recent albums, column widths, logs) that is a link to a file elsewhere is left as it is, and so is what it leads
// to: the write is refused and says why. Files replaced whole go through SaveFile (writeFileAtomic does, and with it
// every profile, list and XML writer); logs that grow line by line through openAppending.
#include <QFile>
#include <QSaveFile>
#include <QString>

namespace platform {

// Whether `path` itself is a symbolic link (a link in a folder above it does not count).
bool isLinkPath(const QString& path);
// The reason a write through the link `path` is refused.
QString linkRefusalText(const QString& path);

// QSaveFile that refuses to open a file name that is a symbolic link (QSaveFile itself would write the file the
// link leads to and replace it there). errorString() then gives linkRefusalText.
class SaveFile : public QSaveFile {
public:
    using QSaveFile::QSaveFile;
    bool open(OpenMode mode) override;
};

// Opens `file` (its name set) for writing at its end, made (owner read and write) when missing, or emptied first
// with `truncate`. A file name that is a symbolic link is refused, without following it. False when it cannot be
// opened; `errorText` (when given) then says why.
bool openAppending(QFile& file, bool truncate = false, QString* errorText = nullptr);

} // namespace platform
