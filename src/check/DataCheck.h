#pragma once
// The delivery data check without its window: the preparation of the tables, one run over the album (the index
// check, then the attribute checks of every photo in scope), the stop, the findings and the status of the run.
// The check window "納品データチェック" (frm_Check) is a view of one DataCheck; the export dialog runs one without
// showing the window and reads the status.
//
// Everything outside the check comes in from the caller: the folders and the chosen standard (CheckEnvironment),
// the album (setAlbum), and the hooks to the main window and the album storage (CheckHooks). Questions and
// messages go through the message seam; the run lets the window work and polls the stop through its
// ProgressState.
#include "check/CheckResults.h"
#include "check/CheckRuleSet.h"
#include "check/CheckState.h"
#include "common/ProgressState.h"
#include "common/XmlDocument.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The run as the ways out of the window name it while it runs ("「納品データチェック」の途中です。").
inline const QString kCheckWorkName = QStringLiteral("納品データチェック");

class Album;
class Photo;
class Property;
using PhotoPtr = std::shared_ptr<Photo>;

// Where the check finds its tables and what standard the album follows.
struct CheckEnvironment {
    QString programFolder;      // "xml.cod", "cod.xml", "Yoryo" ...
    QString dataFolder;         // the per-user data folder ("IniFiles/SConvert.ini")
    QString workStandard;       // KensaWorkStandard: the works standard's definition file; "" for no index check
    QString standardKind;       // KensaKind: "koji..." or "sekkei..."
    XmlNode standardDefinition; // KensaModeDoc: the standard's definition ("Check/@XMLFile": the index rule file)
    QString standardFile;       // KensaModeFile: the definition's file name
    int programNo = 0;          // ProgramNo: the program number (chooses the orderer list of two editions)
    QString deliveryFolder;     // the folder delivery files named by the index data must lie in; "": the album's

    // The values of the running program.
    static CheckEnvironment current();
};

// What the check asks of the program around it. Unset hooks do nothing (savePhoto: the save fails).
struct CheckHooks {
    // The main window's status-bar text.
    std::function<void(const QString& text)> mainStatus;
    // Writes the photo's attribute values to the album (after an automatic replacement); false when it failed.
    std::function<bool(const Photo& photo)> savePhoto;
    // The style sheet of a template name (GetXslFileName); "" for none.
    std::function<QString(const QString& templateName)> styleSheetName;
    // Selects the photo and its attribute in the main window (ActivePhotoProperty).
    std::function<void(const QString& photoKey, const QString& attributeKey)> activePhotoProperty;
    // Opens the index data in their editor at the item of an index row, and waits until it is closed.
    std::function<void(const CheckResultRow& row)> editIndexData;
    // CheckPhotoH1606: the photo standard asks for the shooting-date notice of the index data (unset: no).
    std::function<bool()> checkPhotoH1606;
};

// The choices of the window.
struct CheckOptions {
    bool indexData = false; // chkXML(0): the index data (ticked whenever a works standard is named)
    bool photoData = true;  // chkXML(1): "写真情報"
    bool pixel = false;     // chkPixel and its bounds in units of 10,000 pixels ("" or "0": none)
    QString pixelLower;
    QString pixelUpper;
    bool exif = false;  // chkExif
    bool jacic = false; // chkJacic
};

// How a run ended.
enum class CheckRunStatus {
    NotPrepared, // the tables are not ready: nothing ran
    Completed,   // "納品データチェックが終了しました。"
    Interrupted, // "納品データチェックを中断しました。": a rule or a save after a replacement failed
    Stopped,     // "納品データチェックを中止しました。": the user stopped it
    SettingsRefused, // the pixel bounds are not numbers: the photo checks did not run
    Failed,          // an error ended it (reported with "CheckAction")
};

class SoundJpegs;

// A photo's or drawing's file a run found unusable (missing, unreadable, damaged, of another type than its name says:
// what the export refuses to deliver), with the photo that names it and the finding's words.
struct UnusableFile {
    PhotoPtr photo;
    QString path;
    QString reason;
};

struct CheckRunResult {
    CheckRunStatus status = CheckRunStatus::NotPrepared;
    int findings = 0; // the rows in the results
    // The photos' and drawings' JPEGs this run found whole and sound with their picture decoded (null when it checked
    // none): the export run after the check copies those unchanged since without decoding them again.
    std::shared_ptr<const SoundJpegs> soundJpegs;
    // The files of the photos in scope and of their drawings this run found unusable, in the order found.
    QList<UnusableFile> unusableFiles;
};

class DataCheck : public QObject {
    Q_OBJECT
public:
    // `rules` null: CheckRules.
    DataCheck(CheckEnvironment environment, CheckHooks hooks, std::unique_ptr<CheckRuleSet> rules = {},
              QObject* parent = nullptr);
    ~DataCheck() override;

    const CheckEnvironment& environment() const { return m_environment; }
    const CheckHooks& hooks() const { return m_hooks; }
    void setHooks(CheckHooks hooks) { m_hooks = std::move(hooks); }
    CheckRuleSet& rules() const { return *m_rules; }
    CheckState& state() { return m_state; }
    const CheckState& state() const { return m_state; }
    CheckResults& results() { return m_results; }
    const CheckResults& results() const { return m_results; }
    CheckOptions& options() { return m_options; }
    const CheckOptions& options() const { return m_options; }
    ProgressState& progress() { return m_progress; }

    // setAlbum: the album to check (not owned).
    void setAlbum(Album* album) { m_album = album; }
    Album* album() const { return m_album; }
    // The scope: every photo (IsAllAlbum) or only the selected ones; with IsCheckXML only the photos to deliver
    // ("電子納品対象" "する" or missing). Setting IsAllAlbum to True sets IsCheckXML too.
    bool IsAllAlbum() const { return m_isAllAlbum; }
    void setIsAllAlbum(bool on);
    bool IsCheckXML() const { return m_isCheckXML; }
    void setIsCheckXML(bool on) { m_isCheckXML = on; }
    // The folder under check (txtkey): that folder and the folders below it; "" for the whole album.
    const QString& folderKey() const { return m_folderKey; }
    void setFolderKey(const QString& key) { m_folderKey = key; }

    // ---- Preparation -----------------------------------------------------------------------------------------
    // Reads "xml.cod", "cod.xml" and "SConvert.ini", fetches the template's check rules, takes the default lower
    // pixel bound, switches replacement off and loads the works standard's definition. A missing or faulty
    // "xml.cod", a missing replacement table or a template that cannot be read stops it (after its message); the
    // check then cannot run.
    bool Prepare();
    bool isPrepared() const { return m_prepared; }
    // The standard names a works standard: the index data are checked (and the window shows their box).
    bool hasWorksStandard() const { return !m_environment.workStandard.isEmpty(); }
    // The caption of the index box: "工事管理" for works, "業務管理" for design standards, "" to keep the window's.
    QString indexCaption() const;

    // ---- The run ---------------------------------------------------------------------------------------------
    // CheckAction: empties the results, runs the index check and the photo checks, shows the end message and
    // answers how the run ended. Nothing happens while a run is going on (NotPrepared is answered then).
    CheckRunResult CheckAction();
    bool isRunning() const { return m_running; }
    // ChkCyushi: asks the running check to stop at its next test.
    void requestStop() { m_progress.requestStop(); }
    bool stopRequested() const { return m_progress.stopRequested(); }
    // intCheckFlg: the last run ended without being stopped (completed or interrupted); the results may then be
    // written out or printed.
    bool intCheckFlg() const { return m_checkFlag; }
    void clearCheckFlag() { m_checkFlag = false; }
    // The message that refuses file output ("ファイル書き出し") or print ("印刷") while no run has ended; "" when
    // allowed.
    QString outputRefusal(const QString& what) const;
    // The checks of the last run that could not run for want of their code lists ("CORINS・住所コード"), in order;
    // the end message names them.
    const QStringList& checksNotRun() const { return m_checksNotRun; }
    // Records such a check; false when this run has it already.
    bool noteCheckNotRun(const QString& check);
    // The end message's part about them: "" when every check ran.
    static QString ChecksNotRunText(const QStringList& checks);

    // ---- The photo checks ------------------------------------------------------------------------------------
    // CheckPhoto: the attribute checks of every photo in scope, in list order; false when a check asked to abort.
    bool CheckPhoto();
    // IsCheckTarget: the photo is in the scope flags' scope.
    bool IsCheckTarget(const Photo& photo) const;
    // The photo lies in the folder under check or below it.
    bool IsInFolderScope(const Photo& photo) const;
    // The full path of the file of the photo being checked.
    const QString& CurrentPhotoPath() const { return m_currentPhotoPath; }
    // The photo whose "写真ファイル名" is `photoFileName` (looked up by the name cut before its last "."), and the
    // full path of its file; null and "" when the album has none.
    PhotoPtr PhotoOfFile(const QString& photoFileName) const;
    QString PhotoFilePath(const QString& photoFileName) const;
    // Whether the file of that photo is there but refused as the album's (a link leading out of the album, a FIFO,
    // a device, a folder: PictureFile does not open it). Its finding is made by the test of "写真ファイル名"; no rule
    // that reads the file (画素数, Exif, the template's file rules) runs on it.
    bool PhotoFileRefused(const QString& photoFileName) const;
    // The album's index data (its "Index" element); null when it has none.
    XmlNode indexData() const;
    // CheckProperty: the checks of one attribute of a photo: delivery flag, required entry, the shooting-date
    // notice, the photo file (missing, unreadable or damaged: PictureFileProblem), maximum length, characters, dates,
    // then the template's rules. False asks the photo loop to abort.
    bool CheckProperty(int checkType, Property& property, const QString& photoFileName, const QString& photoTitle);
    // CheckFormat: the character checks of a text value with the automatic replacement; false only when a
    // replaced value could not be saved.
    bool CheckFormat(int checkType, Property& property, const QString& photoFileName, const QString& photoTitle);
    // CheckPhotoDateEx: the notice for an empty shooting date under the older photo standards; false with it in
    // `message`.
    bool CheckPhotoDateEx(const Property& property, QString& message);
    // CodeCheckXML with the character type of the value being tested.
    QString CodeCheckXML(QStringView character) const;

    // The main window's status text, and the window's own (the index check writes it).
    void WriteMainStatus(const QString& text);
    void WriteWindowStatus(const QString& text);

signals:
    // A run started or ended.
    void runningChanged(bool running);
    // The options were changed by the check (the index box at the start of a run).
    void optionsChanged();
    // The text of the window's own status bar.
    void windowStatus(const QString& text);

private:
    QString programFile(const QString& name) const;
    bool pixelBoundsValid() const;

    CheckEnvironment m_environment;
    CheckHooks m_hooks;
    std::unique_ptr<CheckRuleSet> m_rules;
    CheckState m_state;
    CheckResults m_results;
    CheckOptions m_options;
    ProgressState m_progress;
    Album* m_album = nullptr;
    bool m_isAllAlbum = false;
    bool m_isCheckXML = false;
    QString m_folderKey;
    QStringList m_checksNotRun;
    bool m_prepared = false;
    bool m_running = false;
    bool m_checkFlag = false;
    PhotoPtr m_currentPhoto;
    QString m_currentPhotoPath;
    // The file of the photo in hand as it was read ahead on another thread (CheckPhoto): its path and the answers of
    // PictureFileProblem for the files read with it, its own at `index`; none when no file is there as the path is
    // written (the name is then looked up on this thread, whose folder listings are kept). None outside the loop.
    struct FileReadAhead {
        QString path;
        std::shared_future<std::vector<std::optional<QString>>> problems;
        size_t index = 0;
    };
    FileReadAhead m_currentFileAhead;
    // The drawings judged in this run, by their paths: a drawing many photos name is read once.
    std::map<QString, QString> m_drawingProblems;
    // The JPEGs this run found sound with their picture decoded (CheckRunResult::soundJpegs).
    std::shared_ptr<SoundJpegs> m_soundJpegs;
    // The files this run found unusable (CheckRunResult::unusableFiles).
    QList<UnusableFile> m_unusableFiles;
    // The result of this run ending with `status`.
    CheckRunResult runResult(CheckRunStatus status) const;
    QChar m_currentCharType;
    // Waits for `answer` (a future) while the window repaints and takes clicks; false when the run was stopped
    // meanwhile.
    template <class Answer>
    bool awaitAnswer(const Answer& answer);
    // Why the picture file at `path` cannot be used (PictureFileProblem, a JPEG's scan decoded), judged on another
    // thread while the window repaints and takes clicks; "" when the run was stopped meanwhile.
    QString pictureFileProblem(const QString& path);
    // Why the file at m_currentPhotoPath cannot be used: the answer read ahead, else judged now.
    QString currentFileProblem();
    // Why the drawing at `path` cannot be used, judged once a run.
    QString drawingFileProblem(const QString& path);
};
