#pragma once
// Names of files taken from outside data (another album's rows, a delivery PHOTO.XML, a mail listing, a CSV line):
// only a bare file name inside the folder the data came with is followed, and only a plain extension is reused.
#include <QString>

namespace ImportSource {

// The path of the file `name` in `folder` (ending with a separator), or "" when `name` is empty, holds a separator,
// "..", a drive or a NUL, when the file it resolves to (links followed) lies outside `folder`, or when `folder` itself
// is a symbolic link (a folder the outside data names is its own: its files are refused as a linked file is).
QString FileIn(const QString& folder, const QString& name);

// Whether `folder` (a trailing separator allowed) is a symbolic link, leading anywhere or nowhere.
bool IsLinkedFolder(const QString& folder);

// True for 1 to 5 ASCII letters or digits.
bool IsSafeExtension(const QString& extension);

// The extension of `fileName` (after its last "."), case kept; "" when it has none or it is no safe extension.
QString ExtensionOf(const QString& fileName);

// True for a name FileIn may take: a bare file name (no separator, "..", drive or NUL) with a safe extension.
bool IsSafeFileName(const QString& name);

// Whether `path` (which need not exist) lies below `folder` once both are resolved: the deepest existing part of
// each with its links followed, then the rest as written. A dangling link is taken as it stands.
bool LiesInside(const QString& path, const QString& folder);

} // namespace ImportSource
