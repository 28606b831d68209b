#pragma once
// The exchange of an album's index data (the works or design management information) with the outside grid
// editor: the index data are written whole to "IndexData.xml" in the folder "User" of the per-user data folder, the
// editor is started on it (its arguments each passed as they stand, never through a shell) and waited for while
// the caller's windows are disabled, and the file is read back into the album. The folder tree's management box and
// the check window's jump to an index finding both go through here.
#include "platform/Process.h"

#include <QString>

#include <functional>

class Album;

struct IndexDataEditor {
    QString dataFolder;      // the per-user data folder
    QString programFolder;   // the installation, whose folder "Yoryo" holds the works definitions
    QString worksDefinition; // the works definition file of the album's standard (a bare file name)
    int majorVersion = 0;    // the program's major version
    // Disables the caller's windows before the editor starts and enables them again after it has ended.
    std::function<void()> disableWindows;
    std::function<void()> enableWindows;
    // Starts the editor and waits until it has ended; by default Shell_WT, which keeps the windows alive and says so
    // when the editor cannot be started.
    std::function<void(const platform::OutsideLaunch& launch)> run;
};

enum class IndexDataEdit {
    Refused,    // the works definition is not a file of the installation: nothing written, nothing started
    NotWritten, // the exchange file could not be written (said so): nothing started
    ReadBack,   // the editor has ended and the file was read back into the album
    Unchanged,  // the editor left the file as it was written: the album keeps its index data as they came
    Kept,       // the file could not be read back: the album keeps its previous index data (said so)
};

// The works definition file of the installation: `name` (a bare file name) in the folder "Yoryo" of the program
// folder; "" when `name` is empty, is no bare file name or names no file there.
QString InstalledWorksDefinition(const QString& programFolder, const QString& name);

// The folder and path of the exchange file.
QString IndexDataExchangeFolder(const QString& dataFolder);
QString IndexDataExchangePath(const QString& dataFolder);

// Writes the album's index data to the exchange file, runs the editor on it and reads it back.
IndexDataEdit EditIndexData(Album& album, const IndexDataEditor& editor);
