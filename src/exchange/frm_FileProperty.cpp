/*
 * Builds the modal file-properties dialog: read-only, frameless line edits set out in a
 * label/value grid and filled once, in the constructor, from FileProperties::Read. The static Show
 * checks that the file exists before it builds the dialog on the stack and runs it. The schema
 * button passes the stored m_filePath to ShowBoardSchemaInfo. Nothing is read again after
 * construction, so the window shows the file as it was when it opened.
 */
#include "exchange/frm_FileProperty.h"

#include "common/FileFunctions.h"
#include "exchange/FileProperties.h"
#include "ui/FormHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a read-only, frameless line edit named `name`, whose base colour is the parent's window
// colour. The parent's palette is read here, so parent must not be null.
QLineEdit* field(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFrame(false);
    // On the window's background, as a label that can be selected and copied.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, parent->palette().color(QPalette::Window));
    edit->setPalette(palette);
    return edit;
}

} // namespace

frm_FileProperty::frm_FileProperty(const QString& strFilePath, const QString& strJapaneseName,
                                   const QString& strTitle, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_filePath(strFilePath)
{
    setObjectName(QStringLiteral("frm_FileProperty"));
    setWindowTitle(QStringLiteral("ファイルのプロパティ"));
    setModal(true);

    txt_FileName = field(QStringLiteral("txt_FileName"), this);
    txt_FileTitle = field(QStringLiteral("txt_FileTitle"), this);
    txt_FileNameJap = field(QStringLiteral("txt_FileNameJap"), this);
    txt_Filesize = field(QStringLiteral("txt_Filesize"), this);
    txt_Kind = field(QStringLiteral("txt_Kind"), this);
    txt_Update = field(QStringLiteral("txt_Update"), this);
    txt_UpdateS = field(QStringLiteral("txt_UpdateS"), this);
    txt_Exif = field(QStringLiteral("txt_Exif"), this);
    txt_ExifS = field(QStringLiteral("txt_ExifS"), this);
    lbl_Exif = new QLabel(QStringLiteral("撮影日(EXIF)："), this);

    auto* grid = new QGridLayout;
    // The label goes in column 0, right-aligned. One field spans columns 1 and 2; with `second`,
    // the two sit side by side. A given `l` replaces the new label, so the Exif row's label stays
    // reachable as lbl_Exif.
    auto row = [&](int r, const QString& label, QLineEdit* edit, QLineEdit* second = nullptr, QLabel* l = nullptr) {
        grid->addWidget(l ? l : new QLabel(label, this), r, 0, Qt::AlignRight);
        if (second) {
            grid->addWidget(edit, r, 1);
            grid->addWidget(second, r, 2);
        } else {
            grid->addWidget(edit, r, 1, 1, 2);
        }
    };
    row(0, QStringLiteral("実ファイル名："), txt_FileName);
    row(1, QStringLiteral("写真タイトル："), txt_FileTitle);
    row(2, QStringLiteral("日本語ファイル名："), txt_FileNameJap);
    row(3, QStringLiteral("サイズ："), txt_Filesize);
    row(4, QStringLiteral("ファイル種類："), txt_Kind);
    // The modification date's long and short texts share one row.
    row(5, QStringLiteral("更新日："), txt_Update, txt_UpdateS);
    // The label text is empty because lbl_Exif is passed in. It is kept as a member so the whole
    // row can be hidden later.
    row(6, QString(), txt_Exif, txt_ExifS, lbl_Exif);
    grid->setColumnMinimumWidth(1, 200);

    cmd_XMP = MakeButton(QStringLiteral("スキーマ情報"), QStringLiteral("cmd_XMP"), this);
    cmd_Close = MakeButton(QStringLiteral("閉じる"), QStringLiteral("cmd_Close"), this);
    connect(cmd_XMP, &QPushButton::clicked, this, [this] { ShowBoardSchemaInfo(m_filePath); });
    connect(cmd_Close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_XMP);
    buttons->addStretch();
    buttons->addWidget(cmd_Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog is held at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const FileProperties p = FileProperties::Read(strFilePath, strJapaneseName, strTitle);
    txt_FileName->setText(p.fileName);
    txt_FileTitle->setText(p.title);
    txt_FileNameJap->setText(p.japaneseName);
    txt_Filesize->setText(p.size);
    txt_Kind->setText(p.kind);
    txt_Update->setText(p.updated);
    txt_UpdateS->setText(p.updatedShort);
    txt_Exif->setText(p.exif);
    txt_ExifS->setText(p.exifShort);
    // The Exif label and both Exif fields are shown or hidden together by exifShown. The casts
    // give the initializer list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(lbl_Exif), static_cast<QWidget*>(txt_Exif), static_cast<QWidget*>(txt_ExifS)})
        w->setVisible(p.exifShown);
    // setText leaves the cursor at the end, so a long name would show only its tail. These fields
    // are moved back so their start is visible. Size, type and both short fields are left as they
    // are.
    for (QLineEdit* e : {txt_FileName, txt_FileTitle, txt_FileNameJap, txt_Update, txt_Exif})
        e->setCursorPosition(0);
    ApplyScreenFont(this);
    CenterForm(this);
}

void frm_FileProperty::Show(const QString& strFilePath, const QString& strJapaneseName, const QString& strTitle,
                            QWidget* parent)
{
    // For a missing file, error 53 is reported through ShowErrorMessage and no window is built.
    if (!FileExists(strFilePath)) {
        ShowErrorMessage(QStringLiteral("frm_FileProperty"), QStringLiteral("ファイルが見つかりません。"), 53);
        return;
    }
    // The dialog lives on the stack: exec blocks until it closes, and it is destroyed when Show
    // returns.
    frm_FileProperty window(strFilePath, strJapaneseName, strTitle, parent);
    window.exec();
}
