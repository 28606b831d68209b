#pragma once
// The one table of the delivery standards the program knows: for every name an album's template may carry, the
// PHOTO.XML writer, the built-in settings group, the style sheet the export dialog offers and the sub-folder of
// "DTDFiles" that holds its DTD. An album's standard is reduced to a base name (GetBaseYoryoName); writer and
// group follow the base name, the style sheet the template name itself.
#include <QList>
#include <QString>

// The PHOTO.XML writers: CreatePXml, CreatePXml2 and CreatePXml3 compose the file as text (DTD versions 01, 02 and
// 02_200304); CreatePXml4, CreatePXml5 and CreatePXml6 build it as a document (03, 04 and the expressway
// standards, 05).
enum class PhotoXmlWriter { None, CreatePXml, CreatePXml2, CreatePXml3, CreatePXml4, CreatePXml5, CreatePXml6 };

// One row of the table.
struct DeliveryStandard {
    int no = 0;           // position in the search order of GetBaseYoryoName
    QString name;         // the template name, exactly as stored (full-width digits, ideographic spaces ...)
    bool searched = true; // GetBaseYoryoName looks for it (all but one)
    PhotoXmlWriter writer = PhotoXmlWriter::None;
    QString group;        // the built-in settings group (DTD version); "" for none
    QString styleSheet;   // what GetXslFileName answers for the exact name; "" for none
    QString dtdSubFolder; // sub-folder of "DTDFiles" of the DTD ("003201207JH" for the expressway builder)

    // The expressway standards of 平成24年 and later, written by the expressway builder.
    bool isExpressway() const { return !dtdSubFolder.isEmpty(); }
};

// All 93 rows in search order.
const QList<DeliveryStandard>& DeliveryStandards();
// The row whose name equals `name` exactly; nullptr for any other text.
const DeliveryStandard* FindDeliveryStandard(const QString& name);

// The first searched name of the table, in table order, that occurs anywhere in `templateName` (case as stored);
// "" when none does.
QString GetBaseYoryoName(const QString& templateName);
// The style sheet of the row named exactly `templateName`; "" for every other text.
QString GetXslFileName(const QString& templateName);
