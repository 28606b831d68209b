#include "exchange/IndexDataExchange.h"

#include "album/Album.h"
#include "common/AlbumSettingsTree.h"
#include "common/MessageSeam.h"
#include "common/ProgramWait.h"
#include "common/RunningWork.h"
#include "common/StandardDefinition.h"
#include "common/XmlHelpers.h"
#include "platform/OutsideFile.h"
#include "platform/OutsidePrograms.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The album's index data as the document to hand over; an album without any gets an empty "Index".
XmlNode ExchangeRoot(const Album& album)
{
    if (!album.indexData().isNull())
        return album.indexData();
    XmlDocument document = XmlDocument::create();
    return document.setDocumentElement(document.createElement(QStringLiteral("Index")));
}

} // namespace

QString InstalledWorksDefinition(const QString& programFolder, const QString& name)
{
    if (name.isEmpty() || !IsBareFileName(name) || name == QLatin1String("."))
        return QString();
    const QString path = programFolder + QStringLiteral("/Yoryo/") + name;
    return QFileInfo(path).isFile() ? path : QString();
}

QString IndexDataExchangeFolder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/User");
}

QString IndexDataExchangePath(const QString& dataFolder)
{
    return IndexDataExchangeFolder(dataFolder) + QLatin1Char('/') + platform::kIndexDataFileName;
}

IndexDataEdit EditIndexData(Album& album, const IndexDataEditor& editor)
{
    if (InstalledWorksDefinition(editor.programFolder, editor.worksDefinition).isEmpty()) {
        MsgBox(QStringLiteral("管理情報の定義ファイルが見つかりません。\r\n") + editor.worksDefinition,
               MB::OKOnly | MB::Exclamation);
        return IndexDataEdit::Refused;
    }
    const QString folder = IndexDataExchangeFolder(editor.dataFolder);
    const QString path = IndexDataExchangePath(editor.dataFolder);
    QDir().mkpath(folder);
    // SaveXML2 replaces the file only by a complete new one and says so when it cannot.
    const XmlNode handed = ExchangeRoot(album);
    if (!SaveXML2(path, handed))
        return IndexDataEdit::NotWritten;
    const QByteArray written = SaveXML2Bytes(handed); // what the file holds until the editor changes it

    // Until the editor ends the album must stay: a way out (close, open ...) chosen meanwhile waits for its end.
    RunningWork work(QStringLiteral("管理情報の編集"));
    if (editor.disableWindows)
        editor.disableWindows();
    const platform::OutsideLaunch launch =
        platform::GridEditorLaunch(editor.worksDefinition, folder, editor.majorVersion);
    if (editor.run)
        editor.run(launch);
    else
        Shell_WT(launch);
    // A file the editor left unreadable keeps the index data the album had, and the user is told why. The album keeps
    // what is read and writes it back into its settings file: what is taken is what the settings file's reader takes
    // of index data, counted by its rule (ReadHeldSettingsPart); a file of more, or nested deeper, is not read.
    // A file the editor left as it was handed over changes nothing: the album keeps its index data as they came.
    if (const std::optional<QByteArray> now = platform::readOutsideFile(path); now && *now == written) {
        if (editor.enableWindows)
            editor.enableWindows();
        return IndexDataEdit::Unchanged;
    }
    XmlNode edited;
    if (QFileInfo(path).isFile()) {
        XmlParseError error;
        edited = ReadHeldSettingsPart(path, &error).documentElement();
        if (edited.isNull())
            ShowParseError(error, path);
    }
    IndexDataEdit outcome = IndexDataEdit::ReadBack;
    if (edited.isNull()) {
        MsgBox(QStringLiteral("管理情報を読み込めませんでした。編集前の管理情報をそのまま使います。"),
               MB::OKOnly | MB::Exclamation);
        outcome = IndexDataEdit::Kept;
    } else {
        album.setIndexData(edited);
        if (album.Enabled())
            album.Dirty(true);
    }
    if (editor.enableWindows)
        editor.enableWindows();
    return outcome;
}
