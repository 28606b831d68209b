#pragma once
// The way into media label printing for the main window's label command: it has found the label definition of the
// album's works standard (the text of the works settings file's element "Printer") and opens the label window.
#include <QString>

class Album;
class QWidget;

namespace MediaLabels {

// The label definition a works settings file names (the text of its element "Printer"); "" when the file cannot
// be read or names none.
QString LabelDefinitionFileOf(const QString& worksSettingsPath);
// Opens "納品媒体ラベル印刷" modally for `album` with the label definition `definitionFile` (a file name in the
// folder "PLabel" of the program folder). False when the definition cannot be read (LoadXML's message shown; no
// window).
bool ShowPrintLabel(Album& album, const QString& definitionFile, QWidget* parent = nullptr);

} // namespace MediaLabels
