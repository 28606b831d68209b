#pragma once
// The album settings file (".qma", ".qmb", or a template's) as its readers take it: a tree of all of it but what
// its photo and drawing lists hold ("PhotoList" and "DraftList" under the root, in any case). A full save holds every
// photo there, most of such a file, and the database gives them.
//
// One open reads the file several times over (the probes of its root, the refusals said before the open album
// closes, the head the load reads): the tree of the last file read is kept with a digest of its bytes, and a read
// that finds the same bytes at the same path takes a copy of that tree instead of parsing them again. So the file is
// parsed once however many readers look at it; each later look reads its bytes, to know they are the same, and
// nothing more. A file changed in between is parsed again: every reader sees the file as it was when it looked.
#include "common/XmlDocument.h"

#include <QString>

// The tree of the settings file at `path` (a stored path, NativePath), the children of its photo and drawing lists
// left out, as LoadXmlPruned builds it; the caller's own copy, free to change. A null document when the file is
// refused (no regular file, larger than XmlDocument::kMaxFileBytes) or does not read as a whole as XML.
XmlDocument ReadAlbumSettingsTree(const QString& path);

// Whether an element of the settings file has children a reader of the settings takes: all but the photo and drawing
// lists under the root (`depth` 0 for the root), as LoadXmlPruned asks it.
bool AlbumSettingsKeepsChildren(int depth, const QString& name);

// How many times ReadAlbumSettingsTree has parsed a file since the program started (not taken from the kept tree):
// for tests that a file is parsed once for the readers of one open.
int AlbumSettingsTreeParses();
