#pragma once
// Rules of the main window's print entry points and help commands, without a window: the photo attributes the
// print dialog offers, and the addresses and files the help menu opens.
#include "album/PropertyList.h"

#include <QString>
#include <QUrl>

class ReportStyle;

namespace EntryPointRules {

// The photo attributes offered for printing: the album's photo attribute list when the layout lists none or more
// than the album has (a template changed since the layout was saved); otherwise the layout's list, every attribute
// of it without a value getting the value 1.
PropertyListPtr PrintPhotoAttributes(ReportStyle& style, const PropertyListPtr& albumPhotoAttributes);

// The manual "ovmanual.pdf" in the program folder; "" when it is not there.
QString ManualFile(const QString& programFolder);

// The remote-support consent page, offered only when it and the support tool lie in the program folder; "" otherwise.
QString RemoteSupportPage(const QString& programFolder);

// The settings value that holds the web seminar's address (empty by default: no seminar page).
inline const QString kWebSeminarValue = QStringLiteral("WebSeminarURL");
// The seminar page the setting names: an https address, else none.
QUrl WebSeminarAddress(const QString& setting);
// The setting as stored.
QString WebSeminarSetting();

} // namespace EntryPointRules
