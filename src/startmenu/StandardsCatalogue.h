#pragma once
// The standards offered and their order ("Ystatus.ini"), and the standards catalogue ("ModeList.xml") from which
// a new album with construction-management information is created.
#include "common/StandardDefinition.h"
#include "common/XmlDocument.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// ---- Standards order ----------------------------------------------------------------------------------------

// Reads a status file into YStatusLines: index 0 empty, the i-th line (from 1) at index i. Each line names an
// environment file, whether it is shown ("1") and its tab in the start menu. False, with YStatusLines emptied,
// when the file cannot be read, `errorText` (when given) naming it and why.
bool LoadModeOrder(const QString& path, QString* errorText = nullptr);
// The names of the files of `folder` that the status lines do not name ("Ystatus.ini" itself left out; the
// status lines count only when the data folder holds its own "Ystatus.ini"), at indexes 1..n; index 0 is empty.
// A folder that cannot be listed shows a message and gives index 0 alone.
QStringList GetEnvFileNoYStatus(const QString& folder);

// ---- Catalogue ----------------------------------------------------------------------------------------------

// The category whose children are items of their own (with "Visible" and the definition file as text).
inline const QString kOtherCategory = QStringLiteral("その他");

// One listed item: the display name of its definition and the definition's file in "Def".
struct CatalogueItem {
    QString name;
    QString file;
};

// The categories offered: those with a section holding an item offered by this program ("Offered" = "1"), and
// "その他" when it lists a visible item.
QStringList CatalogueCategories(const XmlNode& root);

// What a category shows: its offered sections, or for "その他" its visible items.
struct CategoryContent {
    QStringList sections;
    QList<CatalogueItem> items;
};
CategoryContent ListCatalogueCategory(const XmlNode& root, const QString& category);

// What a section shows: its sub-section names when any "SSection" lies below it (then no item), else its items.
struct SectionContent {
    QStringList subSections;
    QList<CatalogueItem> items;
};
SectionContent ListCatalogueSection(const XmlNode& root, const QString& category, const QString& section);
// The offered items of a section whose definition has a name.
QList<CatalogueItem> ListDefinitionItems(const XmlNode& section);

// The template named for a photo standard in "ykf_template.ini" (IniFiles of the program folder), the standard
// compared without regard to case; "" when none.
QString TemplateForPhotoStandard(const QString& photoStandard);
// The environment file of the first StandardList entry ("template;file") whose template is `templateName`; ""
// when none.
QString EnvFileForTemplate(const QStringList& standardList, const QString& templateName);

// The new-album request of the customer edition's environment.
inline const QString kCustomerNewAlbumRequest = QStringLiteral("HalvenFromAbout");

// What a chosen standard leads to.
struct StandardChoice {
    StandardDefinition definition;
    QString templateName;
    QString envFileName;    // "" when no offered environment has the standard's template
    bool isGeneralAlbum = false;
    QString editionCode;
    QString request;        // the new-album request for SelectNewAlbumPath
};
// Loads the definition `definitionFile` and finds its template and environment file. `isGeneralAlbum` and
// `editionCode` are the values in force (kept unless the environment changes them); `commandLine` is the
// program's. Nothing when the definition cannot be loaded.
std::optional<StandardChoice> ChooseStandard(const QString& definitionFile, const QStringList& standardList,
                                             const QString& commandLine, bool isGeneralAlbum,
                                             const QString& editionCode);
// The edition code the customer environment takes from the command line ("ZEDEDUZ" 11, "ZOZUDAZ" 12), else
// `current`.
QString CustomerEditionCode(const QString& commandLine, const QString& current);
