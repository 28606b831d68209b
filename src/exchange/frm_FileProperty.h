#pragma once
// The file-properties window ("ファイルのプロパティ") of one photo file: its name, title, Japanese name, size, type,
// modification date and Exif shooting date, with "スキーマ情報" for the blackboard data embedded in it. Modal. What
// it shows is FileProperties'.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frm_FileProperty : public QDialog {
    Q_OBJECT
public:
    // The photo file, its "写真ファイル日本語名" and its "写真タイトル", as the opener gives them.
    frm_FileProperty(const QString& strFilePath, const QString& strJapaneseName, const QString& strTitle,
                     QWidget* parent = nullptr);

    // The opener's way in: shows the window modally; a file that is gone is reported instead (error 53).
    static void Show(const QString& strFilePath, const QString& strJapaneseName, const QString& strTitle,
                     QWidget* parent = nullptr);

    QLineEdit* txt_FileName = nullptr;
    QLineEdit* txt_FileTitle = nullptr;
    QLineEdit* txt_FileNameJap = nullptr;
    QLineEdit* txt_Filesize = nullptr;
    QLineEdit* txt_Kind = nullptr;
    QLineEdit* txt_Update = nullptr;
    QLineEdit* txt_UpdateS = nullptr;
    QLabel* lbl_Exif = nullptr;
    QLineEdit* txt_Exif = nullptr;
    QLineEdit* txt_ExifS = nullptr;
    QPushButton* cmd_XMP = nullptr;
    QPushButton* cmd_Close = nullptr;

private:
    QString m_filePath;
};
