/*
 * Implements the tree pane's screen-free rules: the two command-state tables computed from the
 * flags of TreeCommandInputs, the map from a command key to its context-menu items, and the
 * folder-name checks and messages used by CheckFolderRename.
 */
#include "mainwindow/FolderTreeRules.h"

#include "attributes/NameRules.h"
#include "common/StringFunctions.h"

#include <QHash>

CommandStates TreeCommandStates(const TreeCommandInputs& in)
{
    // The one-letter aliases match the letters documented on TreeCommandInputs, so each row reads
    // as a formula.
    const bool E = in.enabled, F = in.focused, U = in.userFolder, P = in.hasPhotos, N = in.unsortedBox,
               A = in.focusInPane, K = in.currentNode;
    // EditFolderNew and EditFolderPaste depend on focus. With the tree focused they need a user
    // folder; otherwise they need only that the focus stayed in the pane. For example, E true, F
    // false and A true enables EditFolderNew even on the unsorted box. Paste is false outright
    // with an empty folder clipboard.
    return {
        {QStringLiteral("EditPhotoInport"), E && F},
        {QStringLiteral("EditPhotoInportFile"), E && F},
        {QStringLiteral("EditFolderInportFile"), E && F},
        {QStringLiteral("EditFolderNew"), F ? (E && U) : (E && A)},
        {QStringLiteral("EditDelete"), E && F && U},
        {QStringLiteral("EditRename"), E && F && U},
        {QStringLiteral("EditPhotoJoinPhoto"), false},
        {QStringLiteral("PopupPrint"), E && F && P},
        {QStringLiteral("PopupExportXML"), E && F && P && !N},
        {QStringLiteral("ToolPostwick"), E && F && P},
        {QStringLiteral("ExPand"), E && F},
        {QStringLiteral("EditPhotoPaste"), K && in.photoClipboard},
        {QStringLiteral("EditFolderCopy"), E && F && U && !N},
        {QStringLiteral("EditFolderPaste"), !in.folderClipboard ? false : (F ? (E && U) : (E && A))},
    };
}

CommandStates TreeEnabledStates(const TreeCommandInputs& in)
{
    // This table reads neither N, A nor K: export and folder copy do not exclude the unsorted box
    // here, and EditFolderNew needs only E.
    const bool E = in.enabled, F = in.focused, U = in.userFolder, P = in.hasPhotos;
    return {
        {QStringLiteral("EditPhotoInportFile"), E && F},
        {QStringLiteral("EditFolderInportFile"), E && F},
        {QStringLiteral("EditPhotoCopy"), E && F},
        {QStringLiteral("EditPhotoPaste"), in.photoClipboard ? (E && F) : false},
        {QStringLiteral("EditFolderNew"), E},
        {QStringLiteral("EditDelete"), E && F},
        {QStringLiteral("EditRename"), E && F && U},
        {QStringLiteral("EditFolderSearch"), E},
        {QStringLiteral("EditPhotoJoinPhoto"), false},
        {QStringLiteral("PopupPrint"), E && F && P},
        {QStringLiteral("PopupExportXML"), E && F && P},
        {QStringLiteral("ToolPostwick"), E && F && P},
        {QStringLiteral("EditFolderCopy"), E && F && U},
        {QStringLiteral("EditFolderPaste"), E && F && U},
        {QStringLiteral("ExPand"), E},
    };
}

QStringList TreeMenuItemsForKey(const QString& key)
{
    // Built once, on the first call. EditFolderInportFile drives two menu items. A key absent from
    // the table, such as "ToolPostwick", gives an empty list through value().
    static const QHash<QString, QStringList> items = {
        {QStringLiteral("EditPhotoInport"), {QStringLiteral("mnuEditPhotoInport")}},
        {QStringLiteral("EditPhotoInportFile"), {QStringLiteral("mnuEditPhotoInportFile")}},
        {QStringLiteral("EditFolderInportFile"), {QStringLiteral("mnuEditFolderInportFile"), QStringLiteral("mnuJpegXMP_InportFile")}},
        {QStringLiteral("EditFolderNew"), {QStringLiteral("mnuEditFolderNew")}},
        {QStringLiteral("EditDelete"), {QStringLiteral("mnuEditDelete")}},
        {QStringLiteral("EditRename"), {QStringLiteral("mnuEditRename")}},
        {QStringLiteral("EditFolderSearch"), {QStringLiteral("mnuEditFolderSearch")}},
        {QStringLiteral("PopupPrint"), {QStringLiteral("mnuPopupPrint")}},
        {QStringLiteral("PopupExportXML"), {QStringLiteral("mnuPopupExportXml")}},
        {QStringLiteral("Check"), {QStringLiteral("mnuCheck")}},
        {QStringLiteral("EditPhotoPaste"), {QStringLiteral("mnuEditPhotoPaste")}},
        {QStringLiteral("EditFolderCopy"), {QStringLiteral("mnuEditFolderCopy")}},
        {QStringLiteral("EditFolderPaste"), {QStringLiteral("mnuEditFolderPaste")}},
        {QStringLiteral("ExPand"), {QStringLiteral("mnuExPand")}},
    };
    return items.value(key);
}

bool FolderNameIsNumeric(const QString& name)
{
    // A name counts as numeric exactly when NumericValue parses it.
    return NumericValue(name).has_value();
}

const QString& ForbiddenFolderNameCharacters()
{
    // The order matters because RenameCheckMessage lists the characters in this order.
    static const QString chars = QStringLiteral("\\/:,;*?\"<>|");
    return chars;
}

bool HasForbiddenFolderNameCharacter(const QString& name)
{
    // The test goes through HasForbiddenCharacter; the list above only feeds the message.
    return HasForbiddenCharacter(name);
}

QString RenameErrorTitle()
{
    return QStringLiteral("フォルダ名の変更のエラー");
}

QString RenameCheckMessage(RenameCheck check)
{
    switch (check) {
    case RenameCheck::Numeric:
        return QStringLiteral("数字のみのフォルダ名は利用できません");
    case RenameCheck::Forbidden: {
        QStringList chars;
        // Each character becomes its own string, so the message shows them separated by spaces
        // after a carriage return.
        for (const QChar c : ForbiddenFolderNameCharacters())
            chars << QString(c);
        return QStringLiteral("\\フォルダ名に次の文字は使えません。") + QLatin1Char('\r') + chars.join(QLatin1Char(' '));
    }
    case RenameCheck::Exists:
        return QStringLiteral("新しいフォルダの名前を変更できません。指定されたフォルダ名は既に存在します。別の名前を指定してください。");
    case RenameCheck::Empty:
        return QStringLiteral("新しいフォルダの名前を変更できません。指定されたフォルダ名が空白です。");
    // Ok and Unchanged fall through to an empty string, which means no message.
    case RenameCheck::Ok:
    case RenameCheck::Unchanged:
        break;
    }
    return QString();
}

QString RenamedPath(const QString& parentPath, const QString& newName)
{
    // Example: parent "A\B" with "C" gives "A\B\C"; an empty parent gives just "C".
    return parentPath.isEmpty() ? newName : parentPath + QLatin1Char('\\') + newName;
}
