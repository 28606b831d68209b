#include "check/DataCheck.h"

#include "album/Album.h"
#include "album/Draft.h"
#include "album/AlbumDatabasePhotos.h"
#include "album/Photo.h"
#include "album/PhotoList.h"
#include "album/Property.h"
#include "check/CheckCharacters.h"
#include "check/CheckRules.h"
#include "common/RunningWork.h"
#include "check/CheckTables.h"
#include "check/mdl_StrConv.h"
#include "common/DateRule.h"
#include "common/AppState.h"
#include "common/Errors.h"
#include "common/FileBatches.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PictureFileCheck.h"
#include "common/SoundJpegs.h"
#include "common/StandardDefinition.h"
#include "common/StringFunctions.h"
#include "common/XmlHelpers.h"
#include "platform/Paths.h"

#include <QDate>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <vector>

namespace {

const QString kEndTitle = QStringLiteral("電子納品データチェック");
const QString kDateFormatMessage = QStringLiteral("入力されている日付が'CCYY-MM-DD'形式になっていません");
const QString kReplacedNote = QStringLiteral("自動的に文字を置換しました。");

// Clears the running mark however the run ends.
class RunningScope {
public:
    RunningScope(bool& flag, DataCheck& check) : m_flag(flag), m_check(check)
    {
        m_flag = true;
        emit m_check.runningChanged(true);
    }
    ~RunningScope()
    {
        m_flag = false;
        emit m_check.runningChanged(false);
    }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    bool& m_flag;
    DataCheck& m_check;
};

QString valueOf(const Photo& photo, const QString& key)
{
    const PropertyListPtr& list = photo.propertyList();
    const PropertyPtr p = list ? list->Item(key) : nullptr;
    return p ? p->text() : QString();
}

QChar charTypeOf(const Property& property)
{
    return property.DataType().isEmpty() ? QChar() : property.DataType().at(0);
}

bool isVoicedMark(QChar c)
{
    return c == QChar(0xFF9E) || c == QChar(0xFF9F); // "ﾞ" and "ﾟ"
}

// A pixel bound: "" and "0" mean none; anything else must be a number.
bool pixelBoundValid(const QString& bound)
{
    const QString t = bound.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return true;
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

} // namespace

CheckEnvironment CheckEnvironment::current()
{
    const AppState& g = Glob();
    CheckEnvironment env;
    env.programFolder = g.AppFolder.isEmpty() ? platform::programFolder() : g.AppFolder;
    env.dataFolder = g.DataFolder;
    env.workStandard = g.KensaWorkStandard;
    env.standardKind = g.KensaKind;
    env.standardDefinition = g.KensaModeDoc;
    env.standardFile = g.KensaModeFile;
    env.programNo = g.ProgramNo;
    return env;
}

DataCheck::DataCheck(CheckEnvironment environment, CheckHooks hooks, std::unique_ptr<CheckRuleSet> rules,
                     QObject* parent)
    : QObject(parent), m_environment(std::move(environment)), m_hooks(std::move(hooks)), m_rules(std::move(rules))
{
    if (!m_rules)
        m_rules = std::make_unique<CheckRules>();
}

DataCheck::~DataCheck() = default;

void DataCheck::setIsAllAlbum(bool on)
{
    m_isAllAlbum = on;
    if (on)
        m_isCheckXML = true;
}

QString DataCheck::programFile(const QString& name) const
{
    return m_environment.programFolder + QLatin1Char('/') + name;
}

// ---- Preparation ------------------------------------------------------------------------------------------------

bool DataCheck::Prepare()
{
    m_prepared = false;
    try {
        LoadProhibitCodes(m_state, programFile(kProhibitCodeFile));
    } catch (const AppError& e) {
        MsgBox(errorText(e, QStringLiteral("frm_Check Load"), true));
        return false;
    }
    LoadProhibitEx(m_state, programFile(kCharTypeFile));
    if (!Fn_ReadStrConvData(m_state.StrConvTable, m_environment.dataFolder))
        return false;
    m_state.AutoReplaceEnabled = false;
    if (!m_rules->GetTemplatesCheckNode(*this))
        return false;
    m_options.pixelLower =
        GetNodeAttribute(m_state.TemplateCheckNode.firstChildElement(QStringLiteral("Pixel")), QStringLiteral("Value"));
    m_options.pixel = false;
    WriteMainStatus(QString());

    m_options.indexData = hasWorksStandard();
    if (hasWorksStandard()) {
        const QString& name = m_environment.workStandard;
        const QString path = programFile(QStringLiteral("Yoryo/") + name);
        // The definition is looked for in "Yoryo" only. One the installation lacks leaves the index check without
        // definitions (it says so itself); one that does not load is reported here.
        if (!IsBareFileName(name)) {
            MsgBox(QStringLiteral("使用できないファイル名が指定されています。\r\n") + name,
                   MB::OKOnly | MB::Exclamation, QStringLiteral("frm_Check Load"));
        } else {
            m_state.CheckDefDoc = QFileInfo::exists(path) ? LoadXML(path) : XmlNode();
            if (m_state.CheckDefDoc) {
                if (const XmlNode listSetting = m_state.CheckDefDoc.firstChildElement(QStringLiteral("ListSetting")))
                    m_state.CheckListSetting = listSetting;
            }
        }
    }
    m_prepared = true;
    emit optionsChanged();
    return true;
}

QString DataCheck::indexCaption() const
{
    if (m_environment.standardKind.startsWith(QLatin1String("koji")))
        return QStringLiteral("工事管理");
    if (m_environment.standardKind.startsWith(QLatin1String("sekkei")))
        return QStringLiteral("業務管理");
    return QString();
}

// ---- The run ---------------------------------------------------------------------------------------------------

bool DataCheck::pixelBoundsValid() const
{
    return !m_options.pixel || (pixelBoundValid(m_options.pixelLower) && pixelBoundValid(m_options.pixelUpper));
}

CheckRunResult DataCheck::runResult(CheckRunStatus status) const
{
    return {status, m_results.count(), m_soundJpegs, m_unusableFiles};
}

CheckRunResult DataCheck::CheckAction()
{
    if (!m_prepared || m_running)
        return {CheckRunStatus::NotPrepared, m_results.count(), nullptr};
    const RunningScope running(m_running, *this);
    m_soundJpegs = std::make_shared<SoundJpegs>();
    m_unusableFiles.clear();
    // The index and photo checks look up many files of a few folders: each folder is listed once at most.
    const NativePathCache listings;
    m_progress.reset();
    // The whole run, its end box included, is one operation for the ways out of the window: the question names it,
    // Yes stops it at its next photo, and the way agreed to follows only once the run has ended.
    RunningWork work(kCheckWorkName);
    work.follow(&m_progress);
    try {
        m_results.clear();
        m_checksNotRun.clear();
        m_rules->StartRun(*this);
        // The index data are checked whenever a works standard is named, whatever the box showed.
        m_options.indexData = hasWorksStandard();
        emit optionsChanged();
        bool result = true;
        if (m_options.indexData)
            result = m_rules->CheckIndexData(*this);
        if (!stopRequested()) {
            if (!pixelBoundsValid()) {
                MsgBox(
                    QStringLiteral(
                        "画素数チェックの範囲が正しく設定できていません。設定を見直して再度チェックをしてください。"),
                    MB::OKOnly | MB::Critical, QStringLiteral("確認"));
                return runResult(CheckRunStatus::SettingsRefused);
            }
            if (result && m_options.photoData)
                result = CheckPhoto();
        }
        if (stopRequested()) {
            m_checkFlag = false;
            MsgBox(QStringLiteral("納品データチェックを中止しました。"), MB::OKOnly | MB::Information, kEndTitle);
            return runResult(CheckRunStatus::Stopped);
        }
        m_checkFlag = true;
        MsgBox((result ? QStringLiteral("納品データチェックが終了しました。")
                       : QStringLiteral("納品データチェックを中断しました。"))
                   + ChecksNotRunText(m_checksNotRun),
               MB::OKOnly | MB::Information, kEndTitle);
        return runResult(result ? CheckRunStatus::Completed : CheckRunStatus::Interrupted);
    } catch (const AppError& e) {
        MsgBox(QStringLiteral("No=") + QString::number(e.number()) + QLatin1Char(':') + e.description()
                   + QStringLiteral("\r\n"),
               MB::OKOnly | MB::Exclamation, QStringLiteral("CheckAction"));
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("No=0:") + QString::fromLocal8Bit(e.what()) + QStringLiteral("\r\n"),
               MB::OKOnly | MB::Exclamation, QStringLiteral("CheckAction"));
    }
    WriteMainStatus(QString());
    return runResult(CheckRunStatus::Failed);
}

bool DataCheck::noteCheckNotRun(const QString& check)
{
    if (m_checksNotRun.contains(check))
        return false;
    m_checksNotRun << check;
    return true;
}

QString DataCheck::ChecksNotRunText(const QStringList& checks)
{
    if (checks.isEmpty())
        return QString();
    return QStringLiteral(
               "\r\n\r\nコードリストがインストールされていないため、次のチェックは実行できませんでした。\r\n")
        + checks.join(QStringLiteral("\r\n"));
}

QString DataCheck::outputRefusal(const QString& what) const
{
    if (m_checkFlag)
        return QString();
    return QStringLiteral("チェックを実行していません。チェックをしてから") + what + QStringLiteral("をして下さい。");
}

// ---- The photo checks ------------------------------------------------------------------------------------------

bool DataCheck::IsInFolderScope(const Photo& photo) const
{
    if (m_folderKey.isEmpty())
        return true;
    const QString& key = photo.FolderKey();
    return key == m_folderKey
        || (key.size() > m_folderKey.size() && key.startsWith(m_folderKey)
            && key.at(m_folderKey.size()) == QLatin1Char('\\'));
}

bool DataCheck::IsCheckTarget(const Photo& photo) const
{
    if (!m_isAllAlbum && !photo.IsSelected())
        return false;
    if (!m_isAllAlbum && !m_isCheckXML)
        return true;
    const PropertyPtr delivery = photo.propertyList() ? photo.propertyList()->Item(kDeliveryTargetKey) : nullptr;
    return !delivery || delivery->text() == kYes;
}

bool DataCheck::CheckPhoto()
{
    const PhotoList* photos = m_album ? m_album->photoList().get() : nullptr;
    if (!photos)
        return true;
    // A copy: the window stays usable while the loop yields, and the album's list may change meanwhile.
    const QList<PhotoPtr> list = photos->items();
    int count = 0;
    for (const PhotoPtr& photo : list)
        if (IsInFolderScope(*photo) && IsCheckTarget(*photo))
            ++count;
    const QString total = QString::number(count);
    WriteMainStatus(QStringLiteral("写真チェック開始...(00/") + total + QLatin1Char(')'));
    // A photo whose file is missing would have its folder listed to look for the name in another case.
    const NativePathCache listings;
    m_drawingProblems.clear();
    // The files of the photos ahead are judged on other threads, some photos to a task, while the photo in hand is
    // checked here: each read whole and a JPEG's scan decoded (PictureFileProblem with JpegWalk::Decoded, as the
    // export and the mail judge what they hand out), so that damage only its decoder meets is named here too. The
    // test of its "写真ファイル名" takes the answer, waited for while the window repaints and takes clicks; a stop
    // ends the tasks at their next file.
    constexpr qsizetype kFilesPerTask = 16;
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    const qsizetype lookahead = 2 * kFilesPerTask * pool.maxThreadCount();
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    std::vector<FileReadAhead> ahead(size_t(list.size()));
    qsizetype nextAhead = 0;
    const auto readAhead = [&](qsizetype upTo) {
        while (nextAhead < list.size() && nextAhead <= upTo) {
            QStringList paths;
            std::vector<qsizetype> photos;
            for (; nextAhead < list.size() && paths.size() < kFilesPerTask; ++nextAhead) {
                const Photo& p = *list.at(nextAhead);
                if (IsInFolderScope(p) && IsCheckTarget(p)) {
                    photos.push_back(nextAhead);
                    paths << FileInFolder(p.PhotoFolder(), valueOf(p, kPhotoFileNameKey));
                }
            }
            auto task = std::make_shared<std::packaged_task<std::vector<std::optional<QString>>()>>(
                [paths, ended, sound = m_soundJpegs] {
                    // The task's files are opened first and the system told that each will be read, so that their
                    // reads are under way at once rather than one after the other.
                    std::vector<std::unique_ptr<PictureFile>> files;
                    for (const QString& path : paths) {
                        files.push_back(QFileInfo::exists(path) ? std::make_unique<PictureFile>(path) : nullptr);
                        if (files.back())
                            files.back()->willBeChecked();
                    }
                    std::vector<std::optional<QString>> problems;
                    for (const std::unique_ptr<PictureFile>& file : files)
                        problems.push_back(file && !ended->load()
                                               ? std::optional(PictureFileProblem(*file, JpegWalk::Decoded,
                                                                                  sound.get()))
                                               : std::nullopt);
                    return problems;
                });
            const auto problems = task->get_future().share();
            for (size_t k = 0; k < photos.size(); ++k)
                ahead[size_t(photos[k])] = {paths.at(qsizetype(k)), problems, k};
            pool.start([task] { (*task)(); });
        }
    };

    int running = 0;
    bool result = true;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const PhotoPtr& photo = list.at(i);
        if (stopRequested())
            break;
        if (IsInFolderScope(*photo)) {
            m_currentPhoto = photo;
            // A stored name that leads out of the photo folder names no photo file of the album.
            m_currentPhotoPath = FileInFolder(photo->PhotoFolder(), valueOf(*photo, kPhotoFileNameKey));
            readAhead(i + lookahead);
            m_currentFileAhead = ahead[size_t(i)];
            if (m_currentFileAhead.problems.valid() && !awaitAnswer(m_currentFileAhead.problems))
                break;
            if (IsCheckTarget(*photo)) {
                ++running;
                const QString fileName = valueOf(*photo, kPhotoFileNameKey);
                const QString title = valueOf(*photo, kPhotoTitleKey);
                WriteMainStatus(QStringLiteral("写真チェック中...(")
                                + QString::number(running).rightJustified(2, QLatin1Char('0')) + QLatin1Char('/')
                                + total + QStringLiteral(") 写真タイトル:【") + title + QStringLiteral("】"));
                const PropertyListPtr attributes = photo->propertyList();
                if (attributes) {
                    const QList<PropertyPtr> items = attributes->items();
                    for (const PropertyPtr& property : items) {
                        if (!CheckProperty(kPhotoCheckType, *property, fileName, title)) {
                            result = false;
                            break;
                        }
                    }
                }
                if (!result)
                    break;
                // A photo whose file the album refuses was named above; nothing of what stands there is read.
                if (!PhotoFileRefused(fileName)) {
                    if (m_options.pixel)
                        m_rules->CheckPixel(*this, kPhotoCheckType, fileName, title);
                    if (m_options.exif)
                        m_rules->CheckExif(*this, kPhotoCheckType, fileName, title);
                    if (m_options.jacic)
                        m_rules->CheckJACICCheck(*this, kPhotoCheckType, fileName, title);
                }
            }
        }
        m_progress.keepGoing();
    }
    m_currentPhoto.reset();
    m_currentFileAhead = FileReadAhead();
    // The files read ahead of a loop that ended early: those not begun dropped, the others ended at their next file.
    ended->store(true);
    pool.clear();
    WriteMainStatus(QString());
    return result;
}

template <class Answer>
bool DataCheck::awaitAnswer(const Answer& answer)
{
    while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (!m_progress.keepGoing())
            return false;
    return true;
}

QString DataCheck::pictureFileProblem(const QString& path)
{
    // Opened here, where the folders listed to find a name in another case are kept; judged on another thread.
    auto file = std::make_shared<PictureFile>(path);
    std::future<QString> problem = std::async(std::launch::async, [file, sound = m_soundJpegs] {
        return PictureFileProblem(*file, JpegWalk::Decoded, sound.get());
    });
    return awaitAnswer(problem) ? problem.get() : QString();
}

QString DataCheck::currentFileProblem()
{
    const FileReadAhead& file = m_currentFileAhead;
    if (file.problems.valid() && file.path == m_currentPhotoPath
        && file.problems.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        if (const std::optional<QString>& problem = file.problems.get().at(file.index))
            return *problem;
    return pictureFileProblem(m_currentPhotoPath);
}

QString DataCheck::drawingFileProblem(const QString& path)
{
    const auto known = m_drawingProblems.find(path);
    if (known != m_drawingProblems.end())
        return known->second;
    const QString problem = pictureFileProblem(path);
    if (!stopRequested())
        m_drawingProblems.emplace(path, problem);
    return problem;
}

bool DataCheck::CheckProperty(int checkType, Property& property, const QString& photoFileName,
                              const QString& photoTitle)
{
    if (!property.ExportXML())
        return true;
    const QString value = property.text();
    if (value.isEmpty() && property.key().startsWith(u"参考図"))
        return true;
    const auto finding = [&](const QString& message) {
        m_results.PutError(checkType, property, photoFileName, photoTitle, message);
        return true;
    };

    if (property.Essential()) {
        if (TrimSpaces(value).isEmpty())
            return finding(QStringLiteral("必須項目です"));
    } else {
        QString notice;
        if (!CheckPhotoDateEx(property, notice))
            return finding(notice);
    }
    // A file the export will refuse is also kept with its photo, for the export to name before it starts.
    const auto unusable = [&](const QString& path, const QString& message) {
        m_unusableFiles.append({m_currentPhoto, path, message});
        return finding(message);
    };
    if (checkType == kPhotoCheckType && property.Caption() == kPhotoFileNameKey) {
        if (!FileExists(m_currentPhotoPath)) {
            // Something else at its name (a folder, a FIFO, a device, a link out of the album) is named as it is.
            const QFileInfo there(NativePath(m_currentPhotoPath));
            if (there.exists() || there.isSymLink())
                if (const QString problem = currentFileProblem();
                    !problem.isEmpty() && problem != kSourceNotFoundText)
                    return unusable(m_currentPhotoPath, problem);
            return unusable(m_currentPhotoPath, QStringLiteral("写真ファイルが存在しません"));
        }
        // A file that is there but cannot be read, or is damaged, is named with the reason the export gives.
        if (const QString problem = currentFileProblem(); !problem.isEmpty())
            return unusable(m_currentPhotoPath, problem);
    }
    // A drawing the export copies is judged as the photo is, by the same check.
    if (checkType == kPhotoCheckType && property.MultiValue() && property.key().startsWith(u"参考図ファイル名")
        && !value.isEmpty() && m_album && m_album->photoList()) {
        const DraftList* drafts = m_album->photoList()->draftList();
        if (const DraftPtr draft = drafts ? drafts->Item(StripExtension(value)) : nullptr) {
            const QString problem = drawingFileProblem(draft->DraftFullPath());
            if (problem == kSourceNotFoundText)
                return unusable(draft->DraftFullPath(), QStringLiteral("参考図ファイルが存在しません"));
            if (!problem.isEmpty())
                return unusable(draft->DraftFullPath(), DrawingReason(problem));
        }
    }
    if (const int length = property.length(); length > 0 && !property.value().isNull()) {
        const bool tooLong =
            charTypeOf(property) == QLatin1Char('3') ? GetSjisLength(value) > 2 * length : value.size() > length;
        if (tooLong)
            return finding(QStringLiteral("最大長を超えています"));
    }

    const QString& kind = property.PropertyType();
    if (kind == QLatin1String("Text") || kind == QLatin1String("ComboText")) {
        if (!CheckFormat(checkType, property, photoFileName, photoTitle))
            return false;
    } else if (kind == QLatin1String("Date") && !TrimSpaces(value).isEmpty()) {
        QString message = kDateFormatMessage;
        bool valid = value.size() == property.length();
        if (valid) {
            if (!m_album || m_album->Version().isEmpty() || property.length() == 8) {
                valid = IsEightDigitDate(value);
            } else if (!ParseDateText(TrimSpaces(value))) {
                valid = false;
                message = kNoSuchDateText;
            }
        }
        if (!valid)
            return finding(value + QStringLiteral(" <- ") + message);
    }
    return m_rules->CheckExtraXML(*this, checkType, property, photoFileName, photoTitle);
}

bool DataCheck::CheckPhotoDateEx(const Property& property, QString& message)
{
    message.clear();
    if (!m_album || property.key() != u"撮影年月日" || !property.text().isEmpty())
        return true;
    const QString styleSheet = m_hooks.styleSheetName ? m_hooks.styleSheetName(m_album->TemplateName()) : QString();
    if (styleSheet != QLatin1String("PHOTO03.XSL") || !m_state.TemplateCheckNode)
        return true;
    try {
        const QString standard = GetNodeText(m_state.TemplateCheckNode,
                                             QStringLiteral("../BasePropertyList/node()[@Key='適用要領基準']/@Value"));
        if (standard == u"土木200601-01")
            return true;
        message = standard == u"農村振興土木200504-01"
            ? QStringLiteral("平成18年4月以降に納品された電子成果品については、撮影年月日を必ず記入してください。")
            : QStringLiteral("平成18年1月以降に納品された電子成果品については、撮影年月日を必ず記入してください。");
        return false;
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly, QStringLiteral("CheckPhotoDateEx"));
        return true;
    }
}

PhotoPtr DataCheck::PhotoOfFile(const QString& photoFileName) const
{
    const QString key = StripExtension(photoFileName);
    if (m_currentPhoto && m_currentPhoto->key() == key)
        return m_currentPhoto;
    const PhotoList* photos = m_album ? m_album->photoList().get() : nullptr;
    return photos ? photos->Item(key) : nullptr;
}

QString DataCheck::PhotoFilePath(const QString& photoFileName) const
{
    const PhotoPtr photo = PhotoOfFile(photoFileName);
    if (!photo)
        return QString();
    try {
        return photo->PhotoFullPath();
    } catch (const AppError&) {
        return QString();
    }
}

bool DataCheck::PhotoFileRefused(const QString& photoFileName) const
{
    const QString path = PhotoFilePath(photoFileName);
    if (path.isEmpty())
        return false;
    // Opened as the album's files are, never waiting; nothing at the name is no refusal (the photo is missing).
    const QFileInfo there(NativePath(path));
    if (!there.exists() && !there.isSymLink())
        return false;
    return !PictureFile(path).isOpen();
}

XmlNode DataCheck::indexData() const
{
    return m_album ? m_album->indexData() : XmlNode();
}

bool DataCheck::CheckFormat(int checkType, Property& property, const QString& photoFileName, const QString& photoTitle)
{
    QString value = property.text();
    if (value.isEmpty())
        return true;
    m_currentCharType = charTypeOf(property);
    const auto row = [&](const QString& message) {
        m_results.PutError(checkType, property, photoFileName, photoTitle, message);
    };

    // The value is walked as it stands after every replacement: the text put in is not examined again, and the
    // characters after it are all examined.
    qsizetype i = 0;
    while (i < value.size()) {
        // A character followed by a half-width voiced mark is tested as one, and the mark again on its own; a
        // surrogate pair is one character.
        qsizetype units = 1;
        qsizetype step = 1;
        if (value.at(i).isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            units = 2;
            step = 2;
        } else if (i + 1 < value.size() && isVoicedMark(value.at(i + 1))) {
            units = 2;
        }
        const QStringView character = QStringView(value).mid(i, units);

        switch (m_currentCharType.unicode()) {
        case '1':
            if (!IsDigitText(character))
                row(QStringLiteral("半角数字以外の文字 '") + ShownCharacter(character)
                    + QStringLiteral("'が使用されています"));
            break;
        case '4':
            if (!IsSingleByteText(character))
                row(QStringLiteral("全角文字 '") + ShownCharacter(character) + QStringLiteral("'が使用されています"));
            break;
        case '5':
            if (!HasNoAlnum(character))
                row(QStringLiteral("英数字 '") + ShownCharacter(character) + QStringLiteral("'が使用されています"));
            break;
        default: break;
        }

        // A character the delivery files give back as another is named as a forbidden one is (and replaced as one
        // is when the table maps it): the import of the delivery would change the text.
        const bool allowed = CheckCharacter(m_state, character, m_currentCharType) == CharVerdict::Allowed;
        const std::optional<QString> readBack = allowed ? DeliveryReadBack(m_state, character) : std::nullopt;
        if (allowed && !readBack) {
            i += step;
            continue;
        }
        const QString text = character.toString(); // the value may change below
        QString note;
        bool replaced = false;
        if (m_state.AutoReplaceEnabled) {
            for (const StrConvPair& pair : std::as_const(m_state.StrConvTable)) {
                if (pair.From.isEmpty() || pair.From != text)
                    continue;
                value = value.left(i) + pair.To + value.mid(i + units);
                property.setValue(value);
                const PhotoPtr photo = PhotoOfFile(photoFileName);
                if (!photo || !m_hooks.savePhoto || !m_hooks.savePhoto(*photo))
                    return false;
                note = kReplacedNote;
                replaced = true;
                step = pair.To.size();
                break;
            }
        }
        if (readBack) {
            row(DeliveryReadBackText(text, *readBack) + note);
        } else if (IsPunctuationCode(SjisCode(text))) {
            if (replaced)
                row(QStringLiteral("文字 '") + ShownCharacter(text) + QStringLiteral("'が使用されています。") + note);
        } else {
            row(QStringLiteral("利用禁止文字 '") + ShownCharacter(text) + QStringLiteral("'が使用されています。") + note);
        }
        i += step;
    }
    return true;
}

QString DataCheck::CodeCheckXML(QStringView character) const
{
    return ::CodeCheckXML(m_state, character, m_currentCharType);
}

void DataCheck::WriteMainStatus(const QString& text)
{
    if (m_hooks.mainStatus)
        m_hooks.mainStatus(text);
}

void DataCheck::WriteWindowStatus(const QString& text)
{
    emit windowStatus(text);
}
