#pragma once
// The product INI file "Orvane.ini" in the per-user data folder: five choices of the photo intake and the folder tree
// kept between runs (the TWAIN source, whether shooting dates are read and the blackboard search runs at intake,
// whether the tree counts photos, the folder of the last import). Read once at start-up into an OrvaneIniSettings,
// which the main window applies to the intake service and the tree; written back when the main window closes.
// CP932 text through the platform's profile reader.
//
// Booleans are written "True" and "False"; only the exact text "True" reads as True. A missing file or key gives
// the defaults of OrvaneIniSettings; a stored import folder that is gone gives the current directory.
#include <QString>
#include <QVariant>

#include <functional>

// What the file keeps, with the values a missing file gives.
struct OrvaneIniSettings {
    QString TwainSourceName;   // "Twain"/"Device": the TWAIN source; "" for none
    bool GetDate = true;       // "Twain"/"GetDate": read shooting dates at intake
    bool GetBoard = false;     // "Twain"/"GetBoard": run the blackboard search at intake
    bool GetFileCount = true;  // "Twain"/"GetFileCount": the tree counts photos
    QString ReadPath;          // "Path"/"ReadPath": the folder of the last import (its long form)
};

// "Orvane.ini" in the per-user data folder (Glob().DataFolder).
QString OrvaneIniPath();

// One key with the conversion and default of OrvaneIniSettings: a text for "Device" and "ReadPath", a Boolean for
// "GetDate", "GetBoard" and "GetFileCount"; an empty value for a key the file does not keep.
QVariant ReadIniValue(const QString& section, const QString& key, const QString& iniPath = OrvaneIniPath());

// Writes one profile string; true when written. The platform's profile writer unless a test hands in another.
using IniWriter = std::function<bool(const QString& section, const QString& key, const QString& value,
                                     const QString& path)>;
// Writes one key (a Boolean as "True"/"False"). When the write is refused, the warning titled "WriteIniFile":
// section, ":", key, ":", value, a line break and why; false. A value written with a "?" for a character the
// code page cannot hold is named in a message of the same title (Cp932Losses).
bool WriteIniFile(const QString& section, const QString& key, const QVariant& value,
                  const QString& iniPath = OrvaneIniPath(), const IniWriter& writer = {});

// Reads the five keys.
OrvaneIniSettings LoadIniSettings(const QString& iniPath = OrvaneIniPath());
// Writes the five keys, each on its own: a key that cannot be written has its warning and the others are still
// written. ReadPath is written in its long form ("" when that cannot be had).
void SaveIniSettings(const OrvaneIniSettings& settings, const QString& iniPath = OrvaneIniPath(),
                     const IniWriter& writer = {});

// The long form of a path: its canonical path (links resolved; this platform has no short names), with the
// trailing separator kept when the path had one; "" when the path does not exist. A stored path ("\" separators,
// any case) is accepted.
QString GetLongPath(const QString& path);
