#include "delivery/DeliveryExport.h"

#include "album/Album.h"
#include "album/AlbumPersisterQma.h"
#include "album/PartialCopies.h"
#include "check/DataCheckEntry.h"
#include "check/frm_Check.h"
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/DataFolder.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/ProgramWait.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/RunningWork.h"
#include "delivery/AlbumPersisterXml.h"
#include "delivery/DeliveryAddition.h"
#include "delivery/DeliveryExportState.h"
#include "delivery/DeliverySettings.h"
#include "delivery/DeliveryStandards.h"
#include "delivery/DeliveryWrites.h"
#include "delivery/ExportRules.h"
#include "delivery/IndexXmlWriters.h"
#include "platform/FaultPoints.h"
#include "platform/LockFile.h"
#include "platform/SaveFile.h"
#include "ui/FormHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <memory>
#include <optional>

#include <unistd.h>

AlbumExportContext AlbumExportContext::current(const QString& albumFilePath)
{
    AlbumExportContext c;
    c.albumFilePath = albumFilePath;
    c.photoStandard = Glob().KensaPhotoStandard;
    c.workStandard = Glob().KensaWorkStandard;
    return c;
}

AlbumExportContext AlbumExportContext::withDefaults() const
{
    AlbumExportContext c = *this;
    if (!c.dataCheck.run) {
        auto window = std::make_shared<QPointer<frm_Check>>();
        const DeliveryStatusCallback status = c.status;
        QWidget* parent = c.checkParent;
        c.dataCheck.run = [window, status, parent](Album& album, bool allAlbum, bool deliveryOnly) {
            CheckHooks hooks;
            hooks.mainStatus = status;
            hooks.styleSheetName = &GetXslFileName;
            hooks.checkPhotoH1606 = &CheckPhotoH1606;
            const DataCheckEntry::ExportCheck check =
                DataCheckEntry::RunCheckForExport(&album, allAlbum, deliveryOnly, std::move(hooks), parent);
            *window = check.window;
            return check.result;
        };
        c.dataCheck.showFindings = [window] {
            if (frm_Check* w = *window) {
                w->show();
                w->raise();
                w->activateWindow();
            }
        };
        c.dataCheck.close = [window] {
            if (frm_Check* w = *window)
                w->close();
        };
        c.dataCheck.firstFindings = [window](int count) {
            QStringList lines;
            if (frm_Check* w = *window)
                for (const CheckResultRow& row : w->check().results().rows().mid(0, count))
                    lines << ExportRules::FindingLine(row.cells);
            return lines;
        };
    }
    if (!c.saveSettings) {
        const QString path = c.albumFilePath;
        c.saveSettings = [path](Album& album) {
            AlbumPersisterQma silent;
            silent.setConnectionString(path);
            try {
                return album.SavePro(silent, 0);
            } catch (const std::exception&) {
                return false;
            }
        };
    }
    if (!c.openFolder)
        c.openFolder = [](const QString& folder) { OpenExplorer(folder); };
    return c;
}

namespace DeliveryExport {

namespace {

// Whether the export goes on after the data check (step 4): files the check found the export cannot deliver are
// named and end the dialog (the export would stop on them); the findings, or a run that did not come to its end, are
// put to the user; Cancel shows the findings and ends the dialog. The JPEGs the check found sound (decoded) go to
// `sound`, for the copies.
bool afterDataCheck(Album& album, const AlbumExportContext& context, bool allAlbum, bool deliveryOnly,
                    std::shared_ptr<const SoundJpegs>& sound)
{
    const CheckRunResult result = context.dataCheck.run(album, allAlbum, deliveryOnly);
    sound = result.soundJpegs;
    // Only the files of the photos the export takes (its own scope test) stop it.
    QStringList unusable;
    for (const UnusableFile& file : result.unusableFiles) {
        const QString line = QDir::toNativeSeparators(file.path) + QStringLiteral(" : ") + file.reason;
        if (file.photo && IsExportPhoto(*file.photo, allAlbum, !deliveryOnly) && !unusable.contains(line))
            unusable << line;
    }
    if (!unusable.isEmpty()) {
        MsgBox(ExportRules::UndeliverableFilesText(unusable), MB::OKOnly | MB::Exclamation,
               ExportRules::kQuestionTitle);
        context.dataCheck.showFindings();
        return false;
    }
    const bool completed = result.status == CheckRunStatus::Completed;
    if (completed && result.findings <= 0) {
        context.dataCheck.close();
        return true;
    }
    const QStringList named = completed && context.dataCheck.firstFindings
        ? context.dataCheck.firstFindings(ExportRules::kNamedFindings)
        : QStringList();
    const QString question = completed ? ExportRules::FindingsQuestion(result.findings, named)
                                       : ExportRules::IncompleteCheckQuestion();
    if (MsgBox(question, MB::OKCancel | MB::Question, ExportRules::kQuestionTitle) == MsgResult::Cancel) {
        context.dataCheck.showFindings();
        return false;
    }
    context.dataCheck.close();
    return true;
}

// The output folder as one export holds it, from its check to its end: made when missing (and removed again when
// the export leaves nothing in it), held from inside against every other export into it (and every other replacement
// in or around it), what exports killed there left undone first. The delivery is built in a marked folder inside it
// and put in it whole (Replacement::putEntries).
class HeldOutput {
public:
    explicit HeldOutput(const ReplacementPlan& plan) : m_folder(plan.place), m_replacement(plan) {}
    ~HeldOutput() { release(); }
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    // Makes and holds the folder; false after the message that says why not.
    bool take()
    {
        if (!QFileInfo(m_folder).isDir()) {
            try {
                m_made = delivery::MakeDeliveryFolder(m_folder);
            } catch (const delivery::DeliveryWriteError& e) {
                MsgBox(e.description(), MB::OKOnly | MB::Exclamation, ExportRules::kExportFailedTitle);
                return false;
            }
        }
        switch (m_replacement.begin()) {
        case Replacement::Start::Ready: return true;
        case Replacement::Start::InUse:
            MsgBox(ExportRules::OutputInUseText(m_folder), MB::OKOnly | MB::Exclamation, ExportRules::kQuestionTitle);
            break;
        case Replacement::Start::Linked:
        case Replacement::Start::Failed:
            MsgBox(m_replacement.refused(), MB::OKOnly | MB::Exclamation, ExportRules::kExportFailedTitle);
            break;
        }
        release();
        return false;
    }
    const QString& folder() const { return m_folder; }
    Replacement& replacement() { return m_replacement; }
    // The delivery stands in it: the folder stays.
    void keep() { m_kept = true; }
    // Lets go of the hold; a folder made here that holds nothing goes (with the folders made above it).
    void release()
    {
        m_replacement.handOnHold().reset();
        if (m_made.isEmpty() || m_kept)
            return;
        for (QString at = m_folder; ::rmdir(QFile::encodeName(at).constData()) == 0 && at != m_made;)
            at = QFileInfo(at).path();
        m_made.clear();
    }

private:
    QString m_folder;
    Replacement m_replacement;
    QString m_made; // the topmost folder this export made for it
    bool m_kept = false;
};

// What the export built and did not place goes, and so do the disk folders and files of it that were still named
// (DeliveryExportState::DiscardMadeDisks): nothing of it is left in the output folder.
void discardBuilt(DeliveryExportState& state, PartialCopyFolder& staging)
{
    state.DiscardMadeDisks();
    staging.discard();
}

// The export itself (steps 9 to 11): the state and the persister set up, the album settings file saved, the
// delivery data written into the building folder inside the held output folder, put in place and on the disk, the
// outcome reported; the album's new and dirty flags as they were after a success.
void exportInto(Album& album, const AlbumExportContext& context, bool allAlbum, const DeliveryExportChoices& choices,
                HeldOutput& output, double capacity, bool useStyleSheet, std::shared_ptr<const SoundJpegs> soundJpegs)
{
    const std::unique_ptr<PartialCopyFolder> staging = EntriesStaging(output.replacement().plan());
    if (!staging->ok()) {
        MsgBox(platform::writeFailureMessage(output.folder(), staging->error()), MB::OKOnly | MB::Exclamation,
               ExportRules::kExportFailedTitle);
        MsgBox(ExportRules::kExportFailedText, MB::OKOnly | MB::Critical, ExportRules::kExportFailedTitle);
        return;
    }
    DeliveryExportState state;
    state.setSoundJpegs(std::move(soundJpegs));
    state.setDeliveryBaseFolder(staging->path());
    state.setOutputFolder(output.folder());
    state.setMediaCapacity(capacity);
    state.setXslFileName(GetXslFileName(album.TemplateName()));
    state.setPhotoStandardFile(context.photoStandard);
    state.setWorkStandardFile(context.workStandard);
    state.resetDisks();

    // The progress window while the files are written; its stop ends the export cleanly, and so does a stop agreed
    // to for a way out (close, open ...) chosen meanwhile.
    RunningWork work(ExportRules::kExportDoneTitle);
    ProgressState* progress = context.progress ? &context.progress->begin() : nullptr;
    if (progress) {
        progress->setOperation(ExportRules::kExportProgressText);
        state.setProgress(progress);
        work.follow(progress);
    }

    DeliveryWriterOptions options;
    options.indent = choices.indent;
    options.emptySoftwareTags = choices.emptySoftwareTags;
    options.allPhotosOfScope = !choices.deliveryOnly;
    options.useStyleSheet = useStyleSheet;
    IndexXmlWriters indexWriters(options);
    AlbumPersisterXml persister(state, options, context.status, &indexWriters);
    persister.setConnectionString(state.DeliveryTargetFolder());
    persister.setIsAllAlbum(allAlbum);
    persister.setIsCheckXML(choices.deliveryOnly);

    const bool wasNew = album.IsNew();
    const bool wasDirty = album.IsDirty();
    album.exportXML()->setDataCheckEnabled(choices.dataCheck);
    album.exportXML()->setStyleSheetEnabled(choices.styleSheet);

    bool saved = false;
    bool exported = false;
    bool stoppedBeforeWriting = false;
    Placing placing = Placing::FolderFailed;
    {
        Hourglass busy;
        QCoreApplication::processEvents();
        stoppedBeforeWriting = work.stopAgreed();
        if (!stoppedBeforeWriting) {
            saved = context.saveSettings(album);
            exported = saved && album.saveAlbum(persister) && !state.Stopped();
        }
        // Whole, or not at all: the disks and the files beside them go into the output folder together, on the disk
        // before anything is said.
        if (exported) {
            ReachFaultPoint("delivery.built");
            placing = output.replacement().putEntries(*staging);
        }
    }
    state.setProgress(nullptr);
    if (context.progress)
        context.progress->end();
    if (state.Stopped() || stoppedBeforeWriting) {
        discardBuilt(state, *staging);
        MsgBox(ExportRules::StoppedText(state.shown(state.RemovedDisks()), state.shown(state.LeftDisks())),
               MB::OKOnly | MB::Information, ExportRules::kExportDoneTitle);
        album.SetNew(wasNew);
        album.Dirty(wasDirty);
        return;
    }
    if (exported && placing == Placing::Done) {
        output.keep();
        if (MsgBox(ExportRules::kExportDoneQuestion, MB::YesNo | MB::Information, ExportRules::kExportDoneTitle)
            == MsgResult::Yes)
            context.openFolder(output.folder() + QLatin1Char('/'));
    } else {
        if (exported) // written whole, but it could not be put in place or on the disk: why, naming what failed
            MsgBox(state.shownText(output.replacement().refused()), MB::OKOnly | MB::Exclamation,
                   ExportRules::kExportFailedTitle);
        discardBuilt(state, *staging);
        MsgBox(ExportRules::FailedText(state.shown(state.RemovedDisks()), state.shown(state.LeftDisks())),
               MB::OKOnly | MB::Critical, ExportRules::kExportFailedTitle);
        exported = false;
    }
    // After a failed export the flags stay as the settings save left them.
    if (exported || !saved) {
        album.SetNew(wasNew);
        album.Dirty(wasDirty);
    }
}

} // namespace

Outcome Run(Album& album, const AlbumExportContext& context, bool allAlbum, const DeliveryExportChoices& choices)
{
    try {
        // 1. The last output folder.
        Glob().SystemSettings[Setting::DeliveryPath] = choices.folder;
        SaveSystemSettings(ExportRules::kQuestionTitle);

        // 3. The capacity.
        const std::optional<double> capacity =
            ExportRules::Capacity(choices.split, choices.mediaCapacity, choices.typedCapacity);
        if (!capacity) {
            MsgBox(ExportRules::CapacityRefusedText(), MB::OKOnly);
            return Outcome::Stay;
        }

        // 4. The data check: what it decoded whole and found sound is not decoded again by the copies.
        std::shared_ptr<const SoundJpegs> soundJpegs;
        if (choices.dataCheck && !afterDataCheck(album, context, allAlbum, choices.deliveryOnly, soundJpegs))
            return Outcome::Close;

        // 5. The style sheet: a missing one is left out when the user goes on without it.
        bool useStyleSheet = false;
        if (choices.styleSheet) {
            useStyleSheet = true;
            const QString xsl = GetXslFileName(album.TemplateName());
            if (!FileExists(NativePath(DtdFilesFolder() + QLatin1Char('/') + xsl))) {
                if (MsgBox(ExportRules::MissingStyleSheetQuestion(), MB::OKCancel | MB::Question,
                           ExportRules::kQuestionTitle)
                    == MsgResult::Cancel)
                    return Outcome::Close;
                useStyleSheet = false;
            }
        }

        // 7. and 8. The output folder: its name, then the folder made and held - no other export writes into it
        // until this one is through - what exports killed there left undone, and only then whether it is empty.
        const ExportRules::OutputFolder named =
            ExportRules::OutputFolderOf(choices.folder, choices.newFolderTicked, choices.newFolderName);
        if (!named.accepted()) {
            MsgBox(named.refusal, named.style, named.title);
            return Outcome::Stay;
        }
        HeldOutput output(OutputReplacementOf(choices));
        if (!output.take())
            return Outcome::Stay;
        const ExportRules::OutputFolder folder =
            ExportRules::ChooseOutputFolder(choices.folder, choices.newFolderTicked, choices.newFolderName);
        if (!folder.accepted()) {
            MsgBox(folder.refusal, folder.style, folder.title);
            return Outcome::Stay;
        }
        ReachFaultPoint("delivery.checked");

        exportInto(album, context, allAlbum, choices, output, *capacity, useStyleSheet, std::move(soundJpegs));
        return Outcome::Close;
    } catch (const AppError& e) {
        MsgBox(e.description(), MB::OKOnly | MB::Exclamation);
    } catch (const std::exception& e) {
        MsgBox(QString::fromLocal8Bit(e.what()), MB::OKOnly | MB::Exclamation);
    }
    return Outcome::Stay;
}

ReplacementPlan OutputReplacementOf(const DeliveryExportChoices& choices)
{
    const ExportRules::OutputFolder named =
        ExportRules::OutputFolderOf(choices.folder, choices.newFolderTicked, choices.newFolderName);
    return named.accepted() ? IntoFolderPlan(named.baseFolder) : ReplacementPlan();
}

} // namespace DeliveryExport
