/*
 * Turns plain values into the main window's screen-free decisions: which menu and toolbar elements
 * an edition shows, the window caption, the unsorted-box setting and its tooltip, the CSV target
 * folder, the tool-window lists and the question asked before a long operation stops. Each
 * function works only on its arguments and returns a value. IsCustomerEdition is shared by the
 * edition form and the caption. ImportToolWindowNames is built from AlbumToolWindowNames, so it
 * keeps that list's closing order.
 */
#include "mainwindow/MainWindowRules.h"

#include "album/AlbumSessionRules.h"

#include <QFileInfo>

std::optional<EditionForm> EditionFormFor(const QString& edition, const QString& editionCode)
{
    // Fields no branch assigns keep their EditionForm defaults, so inportVisible stays true and
    // toolPropertyEditVisible stays false for every edition.
    EditionForm f;
    if (edition == QStringLiteral("工事") || edition == QStringLiteral("設計")) {
        f.propEditCaption = QStringLiteral("工事情報入力...");
        f.propEditTooltip = QStringLiteral("工事情報の入力をします");
        f.inportXmlVisible = true;
        f.inportCsvVisible = true;
        f.exportVisible = true;
        f.exportXmlVisible = true;
        f.exportCsvVisible = true;
        f.exportCsvEnabled = true;
        f.makeVisible = true; // shown again after a general album
        f.toolCheckVisible = true;
        f.receiveMailVisible = false;
        f.checkExportButtonsVisible = true;
        f.inportXmlEntryVisible = true;
        return f;
    }
    if (edition == QStringLiteral("一般")) {
        // For example, code "12" shows CSV import, the export menu and mail receipt, with CSV
        // export visible but disabled; code "2" hides all of these and leaves the three export
        // optionals empty.
        const bool customer = IsCustomerEdition(editionCode);
        f.propEditCaption = QStringLiteral("ｱﾙﾊﾞﾑ情報入力...");
        f.propEditTooltip = QStringLiteral("ｱﾙﾊﾞﾑ情報の入力をします");
        f.inportXmlVisible = false;
        f.inportCsvVisible = customer;
        f.exportVisible = customer;
        if (customer) {
            f.exportXmlVisible = false;
            f.exportCsvVisible = true;
            f.exportCsvEnabled = false;
        } // otherwise the export menu is hidden and its items stay as they are
        f.makeVisible = false;
        f.toolCheckVisible = false;
        f.receiveMailVisible = customer;
        f.checkExportButtonsVisible = false;
        f.inportXmlEntryVisible = false;
        return f;
    }
    return std::nullopt;
}

bool IsCustomerEdition(const QString& editionCode)
{
    return editionCode.startsWith(QLatin1Char('1'));
}

QString MainWindowCaption(const CaptionParts& p)
{
    // For example, title "X" and version "16.0.1" give "X V16.0.1".
    const QString one = p.title + QStringLiteral(" V") + p.version;
    // No album open and none about to open (nothing named yet, or an open that failed): there is no album to name,
    // and a placeholder would read as one. The caption is the program's alone, as at the start.
    if (!p.albumOpen && p.albumTitleName.isEmpty())
        return one;
    QString two;
    // The works name needs an album that is really open; while an album is still being named, even
    // the customer edition gets the bracketed title.
    if (p.albumOpen && IsCustomerEdition(p.editionCode)) {
        two = p.workNameOrg + QStringLiteral(" - ");
    } else {
        two = (p.albumOpenMode == 2 ? QStringLiteral("【テンプレート名】") : QStringLiteral("【アルバム名】"))
            + p.albumTitleName + QStringLiteral(" - ");
    }
    // "two" already ends in " - ", so this blank makes two spaces: album "A", mode 0, standard "S"
    // and code "11" give "【アルバム名】A -  S（発注者側）".
    two += QLatin1Char(' ') + (p.standardName.isEmpty() ? p.templateName : p.standardName);
    if (p.editionCode == QLatin1String("11"))
        two += QStringLiteral("（発注者側）");
    else if (p.editionCode == QLatin1String("12"))
        two += QStringLiteral("（請負者側）");
    return one + QLatin1Char(' ') + two;
}

bool UnsortedBoxHiddenBySetting(const QString& value)
{
    return value == QLatin1String("1");
}

QString UnsortedBoxSetting(bool visible)
{
    // This inverts UnsortedBoxHiddenBySetting: "0" reads back as shown and "1" as hidden.
    return visible ? QStringLiteral("0") : QStringLiteral("1");
}

QString TmpVisibleTooltip(bool boxVisible)
{
    return boxVisible ? QStringLiteral("未整理箱を非表示にします") : QStringLiteral("未整理箱を表示します");
}

std::optional<QString> CsvTargetFolder(const QString& currentFolder)
{
    if (currentFolder.isEmpty() || currentFolder == QStringLiteral("未整理箱"))
        return std::nullopt;
    return currentFolder;
}

QStringList ImportToolWindowNames()
{
    // Removing names from the full list keeps the others in their closing order.
    QStringList names = AlbumToolWindowNames();
    names.removeAll(QStringLiteral("FolderEdit"));
    names.removeAll(QStringLiteral("MasterFolderTree"));
    return names;
}

QStringList AlbumToolWindowNames()
{
    return {QStringLiteral("FolderEdit"), QStringLiteral("Check"),       QStringLiteral("frm_Check"),
            QStringLiteral("MasterFolderTree"), QStringLiteral("ReceiveMail"), QStringLiteral("AlbumPrintSettingUI"),
            QStringLiteral("frm_Backup"), QStringLiteral("frm_XMP")};
}

QString WorkStopQuestionText(const QString& operation, WorkStopThen then, const QString& albumFileName)
{
    const QString running = operation.trimmed();
    // Trimming first means an operation name of only blanks gets the generic wording.
    QString text = running.isEmpty() ? QStringLiteral("処理の途中です。")
                                     : QStringLiteral("「") + running + QStringLiteral("」の途中です。");
    text += QLatin1Char('\r');
    switch (then) {
    case WorkStopThen::CloseAlbum: return text + QStringLiteral("中止して、") + CloseQuestionText(albumFileName);
    case WorkStopThen::EndProgram: return text + QStringLiteral("中止して終了してもいいですか？");
    // GoOn leaves the switch and gets the plain stop question below.
    case WorkStopThen::GoOn: break;
    }
    return text + QStringLiteral("中止してもよろしいですか？");
}
