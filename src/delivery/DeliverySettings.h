#pragma once
// The output settings of a delivery export: read from the standard's settings ("Yoryo") files or, for a standard
// that names none, from the built-in groups; the applied-standard code merged from the photo and works files; and
// two answers the delivery data check asks.
#include "common/XmlDocument.h"

#include <QString>

class DeliveryExportState;

// The output settings of the photo data (or, read from a works file, of the index files).
struct DeliverySettings {
    QString genre;       // folder of the delivery kind under each disk folder ("PHOTO")
    QString XMLName;     // file name of the main XML ("PHOTO.XML")
    QString XSLName;     // style sheet, taken from the folder "DTDFiles"
    QString XSLBaseName; // not filled here
    QString DTDFile;     // DTD file name; the index writers also take "sub-folder;source;name"
    QString XMLVersion;  // the root's DTD_version
    QString XMLRoot;     // root element of index files
    QString UseFrame;    // index layout of a works standard ("Type0A" ... "Type0D" or another value)
};

// The output settings of the transmittal file of a works standard.
struct TransmittalSettings {
    QString genre;
    QString XMLName;
    QString DTDFile;
    QString XMLVersion;
    QString XMLRoot;
    QString UseFrame;
};

// The folder "Yoryo" of the program folder, without a trailing separator.
QString YoryoFolder();
// The folder "DTDFiles" of the program folder, without a trailing separator.
QString DtdFilesFolder();

// Reads the settings file `yoryoFile` of the folder "Yoryo": the photo settings from its element "explanation",
// the transmittal settings from "explanation_JS" (genre and UseFrame from "explanation"); keeps both elements in
// `state`. For a file whose name holds "PHOTO", merges its applied-standard code ("//基礎情報/適用要領基準") with
// that of the works file the state names into state.MergedYoryoStandard (else it stays empty). The document element
// of the file; null after a message when the file cannot be read.
XmlNode GetMakeImageSetting(const QString& yoryoFile, DeliverySettings& photo, TransmittalSettings& transmittal,
                            DeliveryExportState& state);
// The built-in settings of the standard `baseName` (compared whole and exactly with the names of the table):
// genre "PHOTO", XMLName "PHOTO.XML", and the group's DTD version, DTD and style sheet; the other fields keep
// their values.
void GetMakeImageSettingOR(const QString& baseName, DeliverySettings& photo);

// The merged applied-standard code of the works code `works` (W) and the photo code `photo` (P): "" when both are
// equal; P when W is empty; otherwise P with its leading characters before the first digit 1-9 replaced by those
// of W, as many as the shorter of the two runs (電気201003-01 and 土木201103-01 give 電気201103-01).
QString MergeYoryoStandard(const QString& works, const QString& photo);

// Whether the data check reports its notices of 平成18年1月 and 平成18年4月 about an empty 撮影年月日: never.
bool CheckPhotoH1606();
bool CheckPhotoH1704Norin();
