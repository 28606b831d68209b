#pragma once
// The per-user data folder: "Quillon" under the user's data location, the branding's data-folder name
// (default "Orvane") and the major version; refreshed at every start from the installation's deployment list.
#include <QString>

// The per-user data folder for `defaultName` when the branding names none; created when missing. When it cannot be
// created the program folder is used.
QString GetQuillonFolderPath(const QString& defaultName);
// Refreshes the data folder from the installation. Returns false after its own message when the installation is
// incomplete (the program then ends).
bool SetQuillonFolder();
