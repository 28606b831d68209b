#pragma once
// The rules of the album template's "Check" element, applied to every photo attribute at the end of its checks:
// value lists (ListCheck), values required by other values (InputCombi, InputCombiList, InputCombiList2), the work
// breakdown looked up in a master file (MasterCheck), pixel sizes (PixelEx), file sizes (PixelSize), the Exif
// version (ExifVer) and the special-photo table of the expressway standards (JHPhotoTokusyu). A rule acts on the
// attribute whose key its "head" names; the other items it names are taken from the same attribute list.
#include <QString>

class CheckFiles;
class DataCheck;
class Property;
class PropertyList;
class XmlNode;

// GetTemplatesCheckNode: the template's "Check" element into the check state. False after the message when the
// template cannot be read or has no "Check" element.
bool GetTemplatesCheckNode(DataCheck& check);

// CheckExtraXML: every rule of the template on one attribute. False (after its message) when the rules cannot be
// walked, which ends the photo checks.
bool CheckExtraXML(DataCheck& check, CheckFiles& files, int checkType, Property& property, const QString& photoFileName,
                   const QString& photoTitle);

// CheckMasterKoSyuSai: whether the 工種, 種別 and 細別 values of the items named in `head1` are in the master file
// (the levels `head` asks for); false with the finding in `message`. A missing master file is reported and passes.
bool CheckMasterKoSyuSai(QString& message, const PropertyList& list, const QString& head, const QString& head1,
                         CheckFiles& files, const QString& masterFile);
