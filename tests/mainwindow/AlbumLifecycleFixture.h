#pragma once
// The real start-up and main window, offscreen, with the installed data of the build: a start menu driven by a list
// of answers, and what the album lifecycle tests look at on disk.
#include "album/Album.h"
#include "album/AlbumBackup.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumDatabaseDrafts.h"
#include "album/AlbumSession.h"
#include "album/FolderList.h"
#include "album/SqlEngine.h"
#include "app/OrvaneMain.h"
#include "attributes/CellGrid.h"
#include "check/frm_Check.h"
#include "common/MessageSeam.h"
#include "delivery/AlbumExportXML.h"
#include "delivery/ExportRules.h"
#include "mainwindow/AlbumUI.h"
#include "mainwindow/SortPhotoFolderCtl.h"
#include "photolist/PhotoListManager.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "startmenu/frm_Menu.h"
#include "ui/FormHelpers.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline const QString kStandard = QStringLiteral("国土交通省 デジタル写真管理情報基準 H28年3月版");

// One answer of the start menu: what the user does in it. False when the menu refused the choice.
using MenuStep = std::function<bool(frm_Menu&)>;

// The shown window of that object name, if any.
inline QPointer<QWidget> shownWindow(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

// Whether a modal window shown holds `window` back, as Qt judges it before it hands the window system's input and
// close requests to a window: an application-modal window other than it and its own, or a window-modal one over it.
inline bool heldBack(const QWindow* window)
{
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (w == window || !w->isVisible() || w->modality() == Qt::NonModal)
            continue;
        if (window->isAncestorOf(w, QWindow::IncludeTransients) && w->modality() == Qt::WindowModal)
            return true;
        if (w->modality() == Qt::ApplicationModal && !w->isAncestorOf(window, QWindow::IncludeTransients))
            return true;
    }
    return false;
}

// The window system's close box of `w`: nothing while a modal window holds it back, else the close. False when it
// was dropped.
inline bool pressCloseBox(QWidget* w)
{
    QWindow* window = w->windowHandle();
    if (!window || heldBack(window))
        return false;
    QCloseEvent close;
    QCoreApplication::sendEvent(window, &close);
    return true;
}

class AlbumLifecycle : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    std::unique_ptr<AlbumUI> window;
    QList<MenuStep> menuSteps; // the answers of the start menu, in order; none left: "終了"
    int menuShown = 0;
    QString dir;

    void SetUp() override
    {
        platform::setProgramFolder(testsupport::builtProgramFolder());
        // While a long operation runs only its own windows take the user's input, as at the program's start.
        HoldInputWhileWorkRuns();
        dir = state.dir();
        window = makeWindow();
    }

    void TearDown() override { window.reset(); }

    std::unique_ptr<AlbumUI> makeWindow()
    {
        auto w = std::make_unique<AlbumUI>();
        // The real start menu, driven offscreen: each step sets its controls and presses OK.
        AlbumSession* session = &w->session();
        w->setStartMenuRunner([this, session](const QString& commandLine) {
            ++menuShown;
            StartMenuContext context;
            context.commandLine = commandLine;
            context.editionCode = session->editionCode();
            context.isGeneralAlbum = session->isGeneralAlbum();
            context.albumOpenMode = session->openMode();
            frm_Menu menu(context);
            if (menuSteps.isEmpty() || !menuSteps.takeFirst()(menu)) {
                StartMenuResult quit;
                quit.quit = true;
                return quit;
            }
            return menu.result();
        });
        return w;
    }

    // "写真アルバム作成" with the standard and the new album's file.
    MenuStep newAlbum(const QString& file, const QString& standard = kStandard)
    {
        return [this, file, standard](frm_Menu& menu) {
            menu.setChoice(StartChoice::NewAlbum);
            for (int tab = 0; tab < 5; ++tab) {
                const auto found = menu.lstYoryo[tab]->findItems(standard, Qt::MatchExactly);
                if (found.isEmpty())
                    continue;
                menu.VSTab->setCurrentIndex(tab);
                menu.lstYoryo[tab]->setCurrentItem(found.first());
                found.first()->setSelected(true);
                seam.answerSave(file);
                return menu.acceptChoice();
            }
            ADD_FAILURE() << "standard not offered";
            return false;
        };
    }

    // "最近開いたファイルを開く" with the entry of that file.
    MenuStep recentAlbum(const QString& file)
    {
        return [file](frm_Menu& menu) {
            menu.setChoice(StartChoice::RecentAlbum);
            const auto found = menu.lst_Saved0->findItems(file, Qt::MatchExactly);
            if (found.isEmpty()) {
                ADD_FAILURE() << "not in the recent list: " << file.toStdString();
                return false;
            }
            menu.lst_Saved0->setCurrentItem(found.first());
            found.first()->setSelected(true);
            return menu.acceptChoice();
        };
    }

    // "その他のファイルを開く" or "テンプレートファイルを使用して開く" with the file in the file box.
    static MenuStep fileChoice(int choice, const QString& file)
    {
        return [choice, file](frm_Menu& menu) {
            menu.setChoice(choice);
            menu.txt_FileName->setText(file);
            return menu.acceptChoice();
        };
    }

    // A start menu that answers with a new general album at `site`.
    static AlbumUI::StartMenuRunner generalAlbumMenu(const QString& site)
    {
        return [site](const QString&) {
            StartMenuResult r;
            r.choice = StartChoice::NewAlbum;
            r.albumOpenMode = OpenMode::NewAlbum;
            r.envFileName = QStringLiteral("OrvaneI.env");
            r.isGeneralAlbum = true;
            r.editionCode = QStringLiteral("0");
            r.albumFilePath = site;
            r.albumTitleName = QFileInfo(site).completeBaseName();
            return r;
        };
    }

    // A start menu that answers with a new album of the catalogue's works standard (its definition, so the album gets
    // the management box) at `site`.
    static AlbumUI::StartMenuRunner worksAlbumMenu(const QString& site)
    {
        return [site](const QString&) {
            StartMenuResult r;
            r.choice = StartChoice::Catalogue;
            r.albumOpenMode = OpenMode::NewAlbum;
            r.envFileName = QStringLiteral("Orvane2.env");
            r.editionCode = QStringLiteral("0");
            r.albumFilePath = site;
            r.albumTitleName = QFileInfo(site).completeBaseName();
            r.probe.hasKensaMode = true;
            r.probe.kensaModeFile = QStringLiteral("MLIT_KOJI_H2803.xml");
            r.probe.definition = LoadStandardDefinition(r.probe.kensaModeFile);
            return r;
        };
    }

    // A new album of the works standard made at `site` in a new main window and closed (saved).
    void makeWorksAlbum(const QString& site)
    {
        window = makeWindow();
        window->setStartMenuRunner(worksAlbumMenu(site));
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(window->isAlbumOpen());
        seam.answer(MsgResult::Yes);
        ASSERT_TRUE(window->Command_FileClose());
    }

    // A small JPEG photo to take into an album ("in/shot.jpg"); "" when it could not be written.
    QString writeShot() const
    {
        const QString jpeg = dir + QStringLiteral("/in/shot.jpg");
        QDir().mkpath(dir + QStringLiteral("/in"));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image.save(jpeg, "JPG") ? jpeg : QString();
    }

    // JPEG files to take in, "in/<prefix>1.jpg" and on, each of its own colour.
    QStringList writeShots(const QString& prefix, int count) const
    {
        QStringList files;
        QDir().mkpath(dir + QStringLiteral("/in"));
        for (int i = 1; i <= count; ++i) {
            const QString jpeg = dir + QStringLiteral("/in/") + prefix + QString::number(i) + QStringLiteral(".jpg");
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
            if (!image.save(jpeg, "JPG"))
                ADD_FAILURE() << jpeg.toStdString();
            files << jpeg;
        }
        return files;
    }

    // The key of the album's first user folder; "" when it has none.
    QString firstUserFolder() const
    {
        for (const FolderListPtr& f : *window->ocxSortPhotoFolder()->folderList()) {
            if (f->FolderType() == FolderType::User)
                return f->key();
        }
        return QString();
    }

    // The album's first user folder made the tree's current one, its photos in the photo list.
    void showFirstUserFolder()
    {
        const QString user = firstUserFolder();
        ASSERT_FALSE(user.isEmpty());
        window->ocxSortPhotoFolder()->changeCurrentFolder(user);
    }

    // A new album `site` started in the main window with `count` photos of one shot (writeShot) taken in: the photos,
    // in order.
    void startAlbumWithPhotos(const QString& site, int count, QList<PhotoPtr>& photos)
    {
        menuSteps << newAlbum(site);
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        const QString jpeg = writeShot();
        ASSERT_FALSE(jpeg.isEmpty());
        for (int i = 0; i < count; ++i) {
            photos << window->photoListManager()->AddPhotoFromFile(jpeg);
            ASSERT_TRUE(photos.last());
        }
    }

    // File>Open of `file`, chosen in the open dialog, with nothing said before.
    void fileOpen(const QString& file)
    {
        seam.clear();
        seam.answerOpen({file});
        window->menuItem(QStringLiteral("mnuFileOpen"))->trigger();
    }

    // A new album `site` (its folder made first) started in the main window and open.
    void startNewAlbum(const QString& site)
    {
        QDir().mkpath(QFileInfo(site).absolutePath());
        menuSteps << newAlbum(site);
        ASSERT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(window->isAlbumOpen());
    }

    // "FileExportXML" as the user runs it: the export window given the folder `out` (made first), the photo check
    // off, the delivery folder "納品" and OK, the question whether to open the folder made answered no. What was
    // said but that question; `shown`: whether the export window came up.
    QStringList exportThroughWindow(const QString& out, bool* shown = nullptr)
    {
        QDir().mkpath(out);
        seam.answer(MsgResult::No);
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<AlbumExportXML*>(QApplication::activeModalWidget())) {
                if (shown)
                    *shown = true;
                d->setFolderPath(out);
                d->ChkImage->setChecked(false);
                d->txtMakeFol->setText(QStringLiteral("納品"));
                d->cmdOK_Click();
                if (d->isVisible())
                    d->reject();
            }
        });
        window->DispatchCommand(QStringLiteral("FileExportXML"));
        QStringList told = seam.texts();
        told.removeAll(ExportRules::kExportDoneQuestion);
        return told;
    }

    // "FilePrintDirect" with the printer dialog answered by a print to the PDF file `file`: whether the file was made.
    bool printDirectTo(const QString& file)
    {
        seam.answerPrinterDialog([file](QPrinter& printer) {
            printer.setOutputFileName(file);
            return true;
        });
        window->DispatchCommand(QStringLiteral("FilePrintDirect"));
        return QFileInfo(file).size() > 0;
    }

    // The rows of the data check window's result list, each one's cells joined by a space.
    static QStringList checkRows(const frm_Check& check)
    {
        QStringList rows;
        for (int r = 1; r <= check.spr_Check->MaxRows(); ++r) {
            QStringList cells;
            for (int c = 1; c <= check.spr_Check->MaxCols(); ++c)
                cells << check.spr_Check->text(c, r);
            rows << cells.join(QLatin1Char(' '));
        }
        return rows;
    }

    OrvaneMain::StartResult start(const QString& commandLine = QString())
    {
        return OrvaneMain::Main(*window, commandLine);
    }

    // A new main window started on the album `site` and shown.
    void startShownOn(const QString& site)
    {
        window = makeWindow();
        seam.clear();
        ASSERT_EQ(start(QStringLiteral(",,RELATION,") + site), OrvaneMain::StartResult::MainLoop);
        ASSERT_TRUE(window->isAlbumOpen());
        window->show();
        QCoreApplication::processEvents();
    }

    // A new album made through the start-up and closed again; its file.
    QString makeAlbum(const QString& file)
    {
        menuSteps << newAlbum(file);
        EXPECT_EQ(start(), OrvaneMain::StartResult::MainLoop);
        EXPECT_TRUE(window->isAlbumOpen());
        seam.answer(MsgResult::Yes);
        EXPECT_TRUE(window->Command_FileClose());
        seam.clear();
        return file;
    }

    // A closed album copied beside itself under `name` (settings file, files folder, database); its file.
    QString copyAlbum(const QString& album, const QString& name) const
    {
        const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".qma");
        testsupport::writeCp932(file, fileText(album));
        for (const char* sub : {"Photo", "Stamp", "Draft", "Board"})
            QDir().mkpath(filesFolder(file) + QLatin1Char('/') + QLatin1String(sub));
        EXPECT_TRUE(QFile::copy(database(album), database(file)));
        return file;
    }

    static QString filesFolder(const QString& file) { return file.left(file.size() - 4) + QStringLiteral(".Files"); }
    static QString database(const QString& file)
    {
        return filesFolder(file) + QLatin1Char('/') + QFileInfo(file).completeBaseName() + kAlbumDatabaseExtension;
    }
    static QString fileText(const QString& file) { return platform::fromCp932(testsupport::readFile(file)); }

    // The open album's session.
    AlbumSession& session() const { return window->session(); }

    // The folder rows of the open album, "FolderNo:FolderMei:FolderType:ParentNo:POrder", by number.
    QStringList folderRows() const
    {
        QStringList rows;
        SqlStatement st = session().database()->prepare(
            QStringLiteral("SELECT FolderNo || ':' || FolderMei || ':' || FolderType || ':' || ParentNo || ':' || "
                           "POrder FROM FOLDERT ORDER BY FolderNo"));
        while (st.next())
            rows << st.text(0);
        return rows;
    }

    // Every photo of the open album put in the digest: their count.
    int putEveryPhotoInTheDigest()
    {
        QList<qint32> numbers;
        {
            SqlStatement rows = session().database()->prepare(QStringLiteral("SELECT PhotoNo FROM PHOTOT"));
            while (rows.next())
                numbers << qint32(rows.integer(0));
        }
        for (const qint32 number : numbers)
            InsertDigestRow(*session().database(), number);
        return int(numbers.size());
    }

    // The generations in the album's "BackUp" folder.
    static QStringList generations(const QString& file)
    {
        return SortedGenerations(
            QDir(filesFolder(file) + QStringLiteral("/BackUp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
    }

    void setAlbumName(const QString& name)
    {
        window->album()->propertyList()->Item(QStringLiteral("アルバム名"))->setValue(name);
    }
    QString albumName() const { return window->album()->propertyList()->Item(QStringLiteral("アルバム名"))->text(); }

    bool commandEnabled(const QString& key) const { return window->toolButton(key)->isEnabled(); }

    int questionsAsked(const QString& text) const { return seam.texts().count(text); }
};
