#pragma once
// What the file-properties window (frm_FileProperty, "ファイルのプロパティ") shows of one photo file, without a
// screen: its name, title and Japanese name, its size, type and modification date, its Exif shooting date, and the
// blackboard data embedded in it ("スキーマ情報").
#include <QString>
#include <QStringList>

struct FileProperties {
    QString fileName;     // txt_FileName: the name after the last separator
    QString title;        // txt_FileTitle
    QString japaneseName; // txt_FileNameJap
    QString size;         // txt_Filesize: "1.5 KB"
    QString kind;         // txt_Kind: the file type's description
    QString updated;      // txt_Update: modification date and time
    QString updatedShort; // txt_UpdateS: "( YYYY-MM-DD )"
    bool exifShown = false; // the Exif fields are shown: a JPEG or TIFF file that can be loaded
    QString exif;         // txt_Exif: "2020/04/30 12:34:56", or "[写真の撮影日] がありません"
    QString exifShort;    // txt_ExifS: "( 2020-04-30 )"

    // Reads the properties of `path` (a stored path is accepted) with the opener's Japanese name and title.
    static FileProperties Read(const QString& path, const QString& japaneseName, const QString& title);

    // The size of `bytes` as shown: bytes / 1024 rounded to one decimal, halves to even, and " KB"; "1 KB" below 1.
    static QString SizeText(qint64 bytes);
    // The Exif date text of an image as shown, and its short form, from the stored Exif text
    // ("YYYY:MM:DD HH:MM:SS"): both empty when it has no blank or is no valid date.
    static void ExifDateTexts(const QString& exifText, QString& shown, QString& shortForm);
};

// "スキーマ情報": empties the blackboard record (Glob().BoardPhotoInfo), reads the file's XMP packet into it and
// shows its 14 lines ("【工事件名】" TAB value ...) in an information box; "スキーマ情報がありません。" when the file
// has no packet, one that is not XML or one of another schema. The record stays filled.
void ShowBoardSchemaInfo(const QString& path);
// The 14 lines of the record as shown (lists joined with a blank).
QStringList BoardSchemaLines();
