#include "exchange/mdl_Zelkor.h"

#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseFolders.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumPersisterQma.h"
#include "album/AlbumTemplate.h"
#include "album/FolderList.h"
#include "album/ImportSource.h"
#include "album/Property.h"
#include "album/ReportStyle.h"
#include "common/AlbumSettingsTree.h"
#include "common/AppState.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/ProgressState.h"
#include "common/StringFunctions.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "platform/DiskSync.h"
#include "platform/OutsideFile.h"
#include "platform/SaveFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace mdl_Zelkor {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool refuse(const QString& text)
{
    MsgBox(text, MB::OKOnly | MB::Exclamation);
    return false;
}

// The control file's lines: CR LF or a lone LF ends a line; a final line end starts no further line. Read from its
// bytes a piece at a time.
platform::Cp932Lines controlLines(const QByteArray& bytes)
{
    return platform::Cp932Lines(bytes, platform::LineEnds::CrLfOrLf);
}

// Whether the control file is in another encoding than Shift_JIS: bytes that are no Shift_JIS text, or valid UTF-8
// holding multi-byte sequences (whose Japanese reads as Shift_JIS without a fault, only garbled: 新 as 譁ｰ). Decoded a
// piece at a time.
bool foreignEncoding(const QByteArray& bytes)
{
    platform::Cp932Pieces pieces(bytes);
    for (QString piece; pieces.next(piece);) {
        if (piece.contains(QChar::ReplacementCharacter) || !platform::isCp932Encodable(piece))
            return true;
    }
    const bool beyondAscii = std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
    return beyondAscii && QByteArrayView(bytes).isValidUtf8();
}

// A comma-separated line's field `k`, and the count of its fields (an empty line has none).
QStringView fieldOf(QStringView line, qsizetype k)
{
    qsizetype start = 0;
    for (; k > 0; --k) {
        const qsizetype comma = line.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            return {};
        start = comma + 1;
    }
    const qsizetype end = line.indexOf(QLatin1Char(','), start);
    return line.sliced(start, (end < 0 ? line.size() : end) - start);
}
qsizetype fieldCountOf(QStringView line)
{
    return line.isEmpty() ? 0 : line.count(QLatin1Char(',')) + 1;
}
// A line's fields, packed.
PackedStrings packedFieldsOf(QStringView line)
{
    PackedStrings fields;
    if (line.isEmpty())
        return fields;
    for (const QStringView field : line.tokenize(QLatin1Char(',')))
        fields.append(field);
    return fields;
}

// Whether every string of `wanted` is one of `names`: looked up among the names sorted once (four bytes a name), so
// that two lines of many thousand names are checked in one pass each.
bool allAmong(const PackedStrings& wanted, const PackedStrings& names)
{
    if (wanted.isEmpty())
        return true;
    QList<qint32> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    const auto less = [&names](qint32 a, qint32 b) { return names.at(a).compare(names.at(b)) < 0; };
    std::sort(order.begin(), order.end(), less);
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QStringView w = wanted.at(i);
        const auto it = std::lower_bound(order.cbegin(), order.cend(), w,
                                         [&names](qint32 a, QStringView b) { return names.at(a).compare(b) < 0; });
        if (it == order.cend() || names.at(*it) != w)
            return false;
    }
    return true;
}

// The source photo of a data row: field 0 (a folder, "\\" or "/" between its parts), a separator, field 1.
QString sourcePathOf(QStringView folderField, QStringView fileField)
{
    QString folder = folderField.toString();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return NativePath(QDir::cleanPath(folder + QLatin1Char('/') + fileField.toString()));
}

// Line 1 as the album file: blank gives "Work.qma" in the temporary folder; otherwise the path made absolute.
QString albumPathOf(const QString& line)
{
    if (line.trimmed().isEmpty())
        return QDir::cleanPath(Glob().TempFolder + QStringLiteral("/Work.qma"));
    QString path = line;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(NativePath(path)).absoluteFilePath();
}

// The files folder and database of the album file the import writes (always an album of the first kind).
QString filesFolderOf(const QString& albumPath)
{
    return NativePath(AlbumFilesFolder(albumPath, false));
}

// The line-1 checks of an album file that exists already: its files folder is replaced by the conversion only when it
// holds that album's database, and only after the user agreed.
bool mayReplaceAlbum(const QString& albumPath)
{
    const QString folder = filesFolderOf(albumPath);
    // The album's name held from before the question until the conversion has put the new one in place: nothing is
    // written, replaced or removed through a link, and what copies killed there left is the program's own, no album
    // to ask about (undone first). Another program replacing the album is refused before anything is asked; its album
    // open there is left to the conversion to refuse.
    auto replacement = std::make_shared<Replacement>(CsvImportReplacementOf(albumPath));
    switch (replacement->begin()) {
    case Replacement::Start::Ready: State().AlbumReplacement = replacement; break;
    case Replacement::Start::Linked: return refuse(platform::linkRefusalText(replacement->refused()));
    case Replacement::Start::InUse:
        if (PlaceHeldElsewhere(folder))
            return refuse(PlaceInUseText(albumPath));
        [[fallthrough]];
    case Replacement::Start::Failed: RemoveDeadPartialCopies(QFileInfo(folder).absolutePath()); break;
    }
    const bool folderThere = FolderExists(folder);
    if (folderThere && !FileExists(AlbumDatabasePath(albumPath, false)))
        return refuse(ForeignFilesFolderText(folder));
    if (!folderThere && !FileExists(albumPath))
        return true;
    return MsgBox(OverwriteQuestion(albumPath), MB::YesNo | MB::Question) == MsgResult::Yes;
}

// The template of the import's standard from the album's template folder; its name becomes the album's.
bool openImportTemplate(Album& album, AlbumTemplate& albumTemplate)
{
    album.setTemplateName(State().CSVImportTemplateName);
    // The reader says why a template does not open.
    return albumTemplate.OpenTemplate(album.TemplateFolder() + album.TemplateName())
        && albumTemplate.AlbumPropertyList() && albumTemplate.PhotoPropertyList();
}

// The attribute value of a data row for a template attribute, chosen by its caption.
QString attributeValue(const Property& attribute, const QList<QStringView>& fields, const QString& newFileName)
{
    const QString caption = attribute.Caption();
    if (caption == QStringLiteral("写真ファイル名"))
        return newFileName;
    if (caption == QStringLiteral("写真ファイル日本語名"))
        return fields.value(1).toString();
    if (caption == QStringLiteral("メディア番号"))
        return QStringLiteral("1");
    const int item = State().CSVImportItemNames.indexOf(caption);
    if (item < 0)
        return attribute.text();
    // A row may be shorter than the item list: the items past its end are empty.
    return fields.value(item).toString();
}

} // namespace

ImportState& State()
{
    static ImportState state;
    return state;
}

QString StandardNameForCode(const QString& code)
{
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("2"), QStringLiteral("国土交通省 デジタル写真管理情報基準 Ｈ１４年７月版")},
        {QStringLiteral("3"), QStringLiteral("農林水産省 電子化写真データの作成要領 Ｈ１５年４月版")},
        {QStringLiteral("4"), QStringLiteral("水資源開発公団 デジタル写真管理情報基準 Ｈ１２年１２月版")},
        {QStringLiteral("5"), QStringLiteral("日本道路公団 工事記録写真等撮影要領 Ｈ１４年１２月版")},
        {QStringLiteral("7"), QStringLiteral("高知県 デジタル写真管理情報基準 H16年4月版")},
        {QStringLiteral("11"), QStringLiteral("国土交通省 デジタル写真管理情報基準 H16年6月版")},
        {QStringLiteral("13"), QStringLiteral("日本道路公団 工事記録写真等撮影要領（施設編）H16年4月版")},
        {QStringLiteral("14"), QStringLiteral("高知県 電子納品に関する運用ガイドライン H17年6月版")},
    };
    for (const auto& [c, name] : table) {
        if (c == code)
            return name;
    }
    return QString();
}

QString MissingPhotoText(const QString& path)
{
    return QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（写真ファイル") + path + kCrLf + QStringLiteral("が存在しません）");
}

QString BadExtensionText(const QString& path)
{
    return QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（写真ファイル") + path + kCrLf + QStringLiteral("の拡張子が不正です）");
}

QString ForeignFilesFolderText(const QString& folder)
{
    return QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（フォルダ") + folder + kCrLf
        + QStringLiteral("はこのアルバムのフォルダではないため置き換えできません）");
}

QString OverwriteQuestion(const QString& albumPath)
{
    return albumPath + QStringLiteral("は既に存在します") + kCrLf + QStringLiteral("上書きしますか？");
}

QString UnreadableControlFileText(const QString& path, const QString& reason)
{
    return QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（") + VisibleName(path) + QStringLiteral("を読み込めません。") + reason
        + QStringLiteral("）");
}

QString ValueTooLongText()
{
    return QStringLiteral("CSVﾃﾞｰﾀIMPORTエラー（") + kValueTooLongText + QStringLiteral("）");
}

QString NewPhotoFileName(int row, const QString& sourceFileName)
{
    // The album's own rule for its photo files: the extension in capitals, as every intake writes it.
    return QStringLiteral("P") + QStringLiteral("%1").arg(row + 1, 7, 10, QLatin1Char('0')) + QLatin1Char('.')
        + ImportSource::ExtensionOf(sourceFileName).toUpper();
}

bool CheckCSVImportFile(const QString& path)
{
    ImportState& s = State();
    s = ImportState{};
    // A check that refuses lets go of the album's name it held.
    auto letGo = qScopeGuard([&s] { s.AlbumReplacement.reset(); });
    s.CSVImportFilePath = path;
    // Only a regular file of a sane size is read; a path where nothing is has no control file, anything else there
    // is named with the reason.
    platform::OutsideFileRefusal refusal = platform::OutsideFileRefusal::None;
    const std::optional<QByteArray> bytes =
        platform::readOutsideFile(path, &refusal, platform::OutsideFileLimits{kMaxControlFileBytes});
    if (!bytes) {
        return refuse(refusal == platform::OutsideFileRefusal::Missing
                          ? kNoControlFileText
                          : UnreadableControlFileText(path, platform::outsideFileRefusalText(refusal)));
    }
    // A control file in another encoding would name a garbled album and garbled items.
    if (foreignEncoding(*bytes))
        return refuse(kBadEncodingText);
    // A value longer than any item holds is refused before anything is named after the file.
    {
        platform::Cp932Lines lines = controlLines(*bytes);
        for (QString line; lines.next(line);) {
            if (line.size() <= kLongestValue)
                continue;
            for (const QStringView field : QStringView(line).tokenize(QLatin1Char(','))) {
                if (field.size() > kLongestValue)
                    return refuse(ValueTooLongText());
            }
        }
    }

    qint64 totalSize = 0; // photo files of several GiB in all are usual
    int lineCount = 0;
    platform::Cp932Lines lines = controlLines(*bytes);
    for (QString line; lines.next(line);) {
        switch (++lineCount) {
        case 1: {
            const QString album = albumPathOf(line);
            const QFileInfo info(album);
            if (!QFileInfo(info.absolutePath()).isDir() || info.isDir())
                return refuse(kNoAlbumFolderText);
            if (!mayReplaceAlbum(album))
                return false;
            s.CSVImportAlbumPath = album;
            break;
        }
        case 2: {
            const QString mode = line.toUpper();
            if (mode != QLatin1String("PREVIEW") && mode != QLatin1String("PRINT") && mode != QLatin1String("READ"))
                return refuse(kBadModeText);
            s.CSVImportMode = mode;
            break;
        }
        case 3:
            s.CSVImportTemplateName = StandardNameForCode(line);
            if (s.CSVImportTemplateName.isEmpty())
                return refuse(kBadStandardText);
            break;
        case 4:
            s.CSVImportItemNames = packedFieldsOf(line);
            if (s.CSVImportItemNames.isEmpty())
                return refuse(kBadItemNamesText);
            break;
        case 5:
            s.CSVImportPrintItems = packedFieldsOf(line);
            if (!allAmong(s.CSVImportPrintItems, s.CSVImportItemNames))
                return refuse(kBadPrintItemsText);
            break;
        default: {
            if (line.isEmpty())
                break;
            // A row names at least the folder and the file of its photo, and no value without an item.
            const qsizetype fields = fieldCountOf(line);
            if (fields > s.CSVImportItemNames.size() || fields < 2)
                return refuse(kBadFieldCountText);
            s.CSVImportRows.append(line);
            const QString source = sourcePathOf(fieldOf(line, 0), fieldOf(line, 1));
            const QFileInfo photo(source);
            if (!photo.isFile())
                return refuse(MissingPhotoText(VisibleName(source)));
            if (ImportSource::ExtensionOf(fieldOf(line, 1).toString()).isEmpty())
                return refuse(BadExtensionText(VisibleName(source)));
            totalSize += photo.size();
            break;
        }
        }
    }
    if (lineCount < 5 || s.CSVImportRows.isEmpty())
        return refuse(kBadFormatText);
    if (totalSize > GetDriveFreeSpace(s.CSVImportAlbumPath))
        return refuse(kNoRoomText);
    s.CSVImportItemNames.squeeze();
    s.CSVImportPrintItems.squeeze();
    s.CSVImportRows.squeeze();
    letGo.dismiss();
    return true;
}

namespace {

bool buildAlbum(Album& album, const QString& albumPath, const QString& targetDatabase, ProgressState* progress)
{
    const QString title = QStringLiteral("ConvDataZelkorCSVto5");
    const QString filesFolder = QFileInfo(targetDatabase).absolutePath();
    // A folder of that name that is not this album's is never replaced (the check refused it already; it may have
    // appeared since).
    // The new album is built whole beside its place (its name held from here until it stands; what killed runs left
    // there goes first, before anything there is judged) and put in place complete, together with the settings file
    // that makes it an album. An album it replaces is held until then (one another program has open is not replaced
    // under it, and none opens it meanwhile) and stays as it was: a stop, a failure or a kill on the way leaves it
    // whole, and it goes only once the new one stands (its generation backups handed on to the new one).
    // (Begun by the check when it held the name; the check's replacement of another album is let go of.)
    std::shared_ptr<Replacement> begun = std::move(State().AlbumReplacement);
    if (!begun || begun->plan().place != QDir::cleanPath(QFileInfo(NativePath(filesFolder)).absoluteFilePath())) {
        begun.reset();
        ReplacementPlan plan = CsvImportReplacementOf(albumPath);
        plan.place = filesFolder;
        plan.database = targetDatabase;
        begun = std::make_shared<Replacement>(plan);
        switch (begun->begin()) {
        case Replacement::Start::Ready: break;
        case Replacement::Start::Linked: return refuse(platform::linkRefusalText(begun->refused()));
        case Replacement::Start::InUse: return refuse(PlaceInUseText(begun->refused()));
        case Replacement::Start::Failed: return refuse(begun->refused());
        }
    }
    Replacement& replacement = *begun;
    if (FolderExists(filesFolder) && !FileExists(targetDatabase))
        return refuse(ForeignFilesFolderText(filesFolder));
    DbHandle db;
    try {
        const auto notMade = [&title](const QString& label, const QString& folder) {
            MsgBox(label + folder + QStringLiteral("が作成出来ませんでした"), MB::OKOnly | MB::Exclamation, title);
            return false;
        };
        PartialCopyFolder staging(filesFolder);
        if (!staging.ok())
            return notMade(QStringLiteral("アルバムフォルダ"), filesFolder);
        const std::pair<QString, QString> folders[] = {
            {QStringLiteral("/Photo"), QStringLiteral("写真フォルダ")},
            {QStringLiteral("/Stamp"), QStringLiteral("サムネイルフォルダ")},
            {QStringLiteral("/Draft"), QStringLiteral("参考図フォルダ")},
        };
        for (const auto& [folder, label] : folders) {
            QDir().mkpath(staging.path() + folder);
            if (!FolderExists(staging.path() + folder))
                return notMade(label, filesFolder + folder);
        }
        // The new-album template under the password in force; ConnectDB says why it does not open.
        const QString database = staging.filePath(QFileInfo(targetDatabase).fileName());
        if (!CreateAlbumDatabase(database) || !ConnectDB(database, db, albumPath))
            return false;
        {
            // Folder and photo rows in one transaction: a stopped import leaves no half-written table.
            SqlTransaction transaction(*db);
            FolderList boxes;
            AddReservedBoxes(boxes, Glob().KensaKind);
            if (!InsertReservedFolderRows(*db, boxes))
                return false;
            if (!ConvZelkorPhotoData(*db, album, staging.path() + QStringLiteral("/Photo/"), progress))
                return false;
            transaction.commit();
        }
        db.reset();
        // The settings file waits in the folder and goes beside it as the folder takes its name; the photo copies
        // reach the disk first.
        if (!ConvZelkorQMFile(album, staging.heldFilePath(albumPath), albumPath))
            return false;
        // Not on the disk: said as such, naming what could not be written.
        const auto notSynced = [&title, &filesFolder] {
            MsgBox(QStringLiteral("アルバムフォルダ") + filesFolder + QStringLiteral("の書き込みを完了できませんでした。")
                       + QStringLiteral("\r\n") + platform::syncFailureText(platform::lastSyncFailure()),
                   MB::OKOnly | MB::Exclamation, title);
            return false;
        };
        if (!FlushFileSystem(staging.path()))
            return notSynced();
        // Never over another program's replacement of the album (its folders are its own until it is through).
        if (const Placing placing = replacement.put(staging);
            placing == Placing::InUse)
            return refuse(PlaceInUseText(albumPath));
        else if (placing == Placing::NotSynced) {
            // Told as failed: nothing for a later run to settle on (what it replaced stays set aside, named).
            staging.finish();
            return notSynced();
        }
        else if (placing != Placing::Done)
            return notMade(QStringLiteral("アルバムフォルダ"), filesFolder);
        if (!State().CSVImportFilePath.isEmpty())
            DeleteFileForce(State().CSVImportFilePath);
        return true;
    } catch (const AppError& e) {
        // The folder being built goes with its scope; an album that was there is untouched.
        db.reset();
        MsgBox(e.description(), MB::OKOnly, title);
        return false;
    }
}

} // namespace

ReplacementPlan CsvImportReplacementOf(const QString& albumPath)
{
    return ReplacementPlan{filesFolderOf(albumPath), albumPath, AlbumDatabasePath(albumPath, false)};
}

QString UnchangedAlbumText(const QString& albumPath)
{
    return QStringLiteral("アルバム") + QDir::toNativeSeparators(albumPath) + QStringLiteral("は変更されていません。");
}

bool ConvDataZelkorCSVto5(Album& album, const QString& albumPath, const QString& targetDatabase,
                          ProgressState* progress)
{
    // Each failure is told once, by what failed; over an album that was there, the same box says that the album is
    // unchanged (it is: the new one takes its place only when complete), so that nobody restores a sound album.
    const bool over = QFileInfo::exists(albumPath);
    const MessageNote note(over ? UnchangedAlbumText(albumPath) : QString());
    const bool built = buildAlbum(album, albumPath, targetDatabase, progress);
    if (!built && note.told() == 0 && !(progress && progress->stopRequested()))
        MsgBox(QDir::toNativeSeparators(albumPath) + QStringLiteral("を作成出来ませんでした"),
               MB::OKOnly | MB::Exclamation, QStringLiteral("ConvDataZelkorCSVto5"));
    return built;
}

bool ConvZelkorPhotoData(SqlDatabase& db, Album& album, const QString& photoFolder, ProgressState* progress)
{
    const QString title = QStringLiteral("ConvZelkorPhotoData");
    AlbumTemplate albumTemplate;
    if (!openImportTemplate(album, albumTemplate))
        return false;
    const PropertyList& attributes = *albumTemplate.PhotoPropertyList();
    const QList<int> columns = AttributeColumnNumbers(attributes);
    const PackedStrings& rows = State().CSVImportRows;
    if (progress)
        progress->setMaximum(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const QList<QStringView> fields = rows.at(i).split(QLatin1Char(','));
        const QString fileName = NewPhotoFileName(i, fields.value(1).toString());
        if (progress) {
            progress->step(fields.value(1).toString(), i);
            if (!progress->keepGoing())
                return false;
        }
        FieldValuePairs pairs = {
            {QStringLiteral("PhotoNo"), QString::number(i + 1)},
            {QStringLiteral("FolderNo"), QStringLiteral("1")},
            {QStringLiteral("PrintFlg"), QStringLiteral("-1")},
            {QStringLiteral("NohinFlg"), QStringLiteral("-1")},
            {QStringLiteral("PListNo"), QString::number(i + 2)},
            {QStringLiteral("PhotoFileName"), fileName},
            {QStringLiteral("DigestFlg"), QStringLiteral("0")},
        };
        int a = 0;
        for (const PropertyPtr& attribute : attributes) {
            const int column = columns.value(a++);
            if (column > 0)
                pairs.append({AttributeColumnName(column), attributeValue(*attribute, fields, fileName)});
        }
        if (!DBInsertData(db, QStringLiteral("PHOTOT"), pairs))
            return false;
        const QString source = sourcePathOf(fields.value(0), fields.value(1));
        int error = 0;
        int readError = 0;
        if (!CopyFileSilent(nullptr, source, photoFolder + fileName, CopyDurability::Cached, &error, &readError)) {
            // Why, by the side that failed: the photo's read, or the copy's write.
            const QString why = error != 0 ? platform::writeFailureMessage(photoFolder + fileName, error)
                                           : ReadFailureReason(readError);
            MsgBox(QStringLiteral("写真ファイル") + source + QStringLiteral("をコピー出来ませんでした")
                       + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why),
                   MB::OKOnly, title);
            return false;
        }
    }
    return true;
}

bool saveReportStyle(const AlbumTemplate& albumTemplate, XmlNode& root)
{
    try {
        ReportStyle layout;
        layout.PhotoPropertyListEnabled = true;
        QList<PropertyPtr> listed;
        QSet<QString> captions;
        for (const PropertyPtr& attribute : *albumTemplate.PhotoPropertyList()) {
            const QString caption = attribute->Caption();
            if (!attribute->Visible() || caption == QStringLiteral("印刷") || caption == QStringLiteral("電子納品")
                || caption == QStringLiteral("写真ファイル名"))
                continue;
            listed << attribute;
            captions.insert(caption);
        }
        // The captions among the print items, in one pass over the items (a line may hold many thousand).
        QSet<QString> printed;
        const PackedStrings& printItems = State().CSVImportPrintItems;
        for (qsizetype i = 0; i < printItems.size(); ++i) {
            const QString item = printItems.at(i).toString();
            if (captions.contains(item))
                printed.insert(item);
        }
        auto chosen = std::make_shared<PropertyList>();
        for (const PropertyPtr& attribute : listed) {
            PropertyPtr item = attribute->Clone();
            item->setValue(printed.contains(attribute->Caption()) ? QStringLiteral("1") : QStringLiteral("0"));
            chosen->Add(item);
        }
        layout.setPhotoPropertyList(chosen);
        AlbumPersisterQma::WriteReportStyle(root, layout, false);
        return true;
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly, QStringLiteral("saveReportStyle"));
        return false;
    }
}

bool ConvZelkorQMFile(Album& album, const QString& albumPath, const QString& shownAs)
{
    const QString title = QStringLiteral("ConvZelkorQMFile");
    const QString named = shownAs.isEmpty() ? albumPath : shownAs;
    AlbumTemplate albumTemplate;
    if (!openImportTemplate(album, albumTemplate))
        return false;
    try {
        const AppState& g = Glob();
        XmlDocument doc = XmlDocument::create();
        XmlNode root = doc.setDocumentElement(doc.createElement(QStringLiteral("OrvaneAlbum")));
        root.setAttribute(QStringLiteral("Version"), GetAppVersionText());
        root.setAttribute(QStringLiteral("Key"), QString());
        root.setAttribute(QStringLiteral("TemplateName"), State().CSVImportTemplateName);
        root.setAttribute(QStringLiteral("KENSAMODE"), g.KensaModeFile);
        root.setAttribute(QStringLiteral("AlbumMode"), g.KensaKind);
        XmlNode albumList = root.appendElement(QStringLiteral("AlbumPropertyList"));
        for (const PropertyPtr& attribute : *albumTemplate.AlbumPropertyList()) {
            XmlNode e = albumList.appendElement(QStringLiteral("Property"));
            e.setAttribute(QStringLiteral("Key"), attribute->key());
            e.setAttribute(QStringLiteral("Value"), attribute->key() == QStringLiteral("アルバム名")
                                                       ? QStringLiteral("新しいアルバム")
                                                       : QString());
        }
        root.appendElement(QStringLiteral("FolderList"));
        root.appendElement(QStringLiteral("PhotoList"));
        root.appendElement(QStringLiteral("DraftList"));
        if (!saveReportStyle(albumTemplate, root))
            return false;
        // Placed only when the open's own reader takes it, as every save's settings file is.
        const QByteArray bytes = SaveXML2Bytes(root);
        QString error = AlbumSettingsRefusal(bytes);
        if (!error.isEmpty()) {
            MsgBox(named + kCrLf + SettingsNotPlacedText(error), MB::OKOnly, title);
            return false;
        }
        if (!platform::writeFileAtomic(albumPath, bytes, &error)) {
            MsgBox(named + kCrLf + error, MB::OKOnly, title);
            return false;
        }
        return true;
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly, title);
        return false;
    }
}

} // namespace mdl_Zelkor
