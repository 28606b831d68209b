#pragma once
// The album print dialog on an album made on disk, opened the way the print-settings command opens it, with the
// seams its tests share: a counting persister for the refresh's saves, a print sink that records what it is sent,
// the page count of a PDF (pdfinfo) and a wait for a condition while the event loop runs.
#include "../album/AlbumFileFixture.h"
#include "../photolist/ImageFixtures.h"
#include "PageOps.h"

#include "album/AlbumPersister.h"
#include "common/PageDocument.h"
#include "common/PrintSink.h"
#include "printing/AlbumPrintDataReader.h"
#include "printing/AlbumPrintSettingUI.h"
#include "printing/PrinterPrintSink.h"
#include "printing/mdl_PrintSetting.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace printdialog {

// Counts the silent saves of the refresh.
class CountingPersister : public AlbumPersister {
public:
    explicit CountingPersister(int& saves) : m_saves(saves) {}
    bool SavePro(Album&, qint16) override
    {
        ++m_saves;
        return true;
    }

private:
    int& m_saves;
};

// Records the jobs and pages it is sent; fails where told to.
class RecordingSink : public PrintSink {
public:
    QList<QList<int>> jobs; // the footer numbers of each job's pages
    int failAtPage = -1;    // the n-th page sent (from 0) fails
    bool StartJob(const PageDocument&) override
    {
        jobs.append(QList<int>());
        return true;
    }
    bool PrintPage(const PageDocument& document, int index) override
    {
        if (sent++ == failAtPage)
            return false;
        jobs.last().append(document.pages.at(size_t(index)).footer.centre.section(QLatin1Char('\n'), -1).trimmed().toInt());
        return true;
    }
    bool EndJob() override { return true; }
    QString PrinterName() const override { return QStringLiteral("試験プリンタ"); }
    int sent = 0;
};

// Prints as a printer does, each job to a PDF of its own: job1.pdf, job2.pdf ... (the pictures painted, and those
// that cannot be put out handed to the print that asked, as the printer's sink hands them).
class PdfPerJobSink : public PrintSink {
public:
    explicit PdfPerJobSink(const QString& folder) : m_folder(folder) {}
    QStringList files;
    bool StartJob(const PageDocument& document) override
    {
        files << m_folder + QStringLiteral("/job%1.pdf").arg(files.size() + 1);
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(files.last());
        m_printer->setResolution(150);
        m_sink = std::make_unique<PrinterPrintSink>(*m_printer);
        m_sink->unshown = unshown;
        return m_sink->StartJob(document);
    }
    bool PrintPage(const PageDocument& document, int index) override { return m_sink->PrintPage(document, index); }
    bool EndJob() override { return m_sink->EndJob(); }
    QString PrinterName() const override { return QStringLiteral("PDF"); }

private:
    QString m_folder;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<PrinterPrintSink> m_sink;
};

inline bool waitFor(const std::function<bool()>& condition, int msecs = 3000)
{
    return QTest::qWaitFor(condition, msecs);
}

// Waits until the dialog has taken its load (LoadPhase 2) and has nothing left to do: neither of its timers (the
// first pass, the render timer) runs, and no render is under way. False when it has not come to rest in `msecs`.
inline bool previewSettled(const AlbumPrintSettingUI& d, int msecs = 5000)
{
    return QTest::qWaitFor(
        [&d] {
            return d.LoadPhase() == 2 && !d.ocxTimer1->isActive() && !d.ocxTimer->isActive() && !d.PreviewRendering()
                && !d.PreviewInTask();
        },
        msecs);
}

class PrintDialogFixture : public albumfile::AlbumFileTest {
protected:
    Album album;
    PrintData data;
    std::unique_ptr<AlbumPrintSettingUI> dialog;
    int saves = 0;
    int shown = 0;
    // Makes the persister of the saves instead of the counting one.
    std::function<std::unique_ptr<AlbumPersister>()> failingSave;

    void SetUp() override
    {
        AlbumFileTest::SetUp();
        createOnDisk(album, albumFile);
        ReportStyle& r = *album.reportStyle();
        r.PhotoPropertyListEnabled = false;
        r.DraftEnabled = false;
    }

    void TearDown() override
    {
        dialog.reset();
        AlbumFileTest::TearDown();
    }

    // `count` photos in the unsorted box with picture files; "P0000001.JPG" ...
    void addPhotos(int count, bool withFiles = true)
    {
        for (int i = 0; i < count; ++i) {
            PhotoPtr p = addPhoto(album, nullptr, {});
            if (withFiles)
                fixtures::writeImage(album.photoList()->PhotoFolder() + p->PhotoFileName(),
                                     fixtures::twoColourImage(80, 60), "JPEG");
        }
    }

    void layout(const QString& format, qint16 rows, qint16 columns)
    {
        ReportStyle& r = *album.reportStyle();
        r.FormatName = format;
        r.PhotoCountVertical = rows;
        r.PhotoCountHorizontal = columns;
    }

    // The print-settings command's calling order, with a counting persister; shown unless `show` is false (the
    // direct print, which cuts the pages first). Waits for the first pass.
    AlbumPrintSettingUI& open(bool show = true)
    {
        AlbumPrintDataReader reader(*album.database());
        EXPECT_TRUE(mdl_PrintSetting::GetAlbumPrintData(reader, data, -999));
        // The direct print cuts the pages before it loads the window.
        if (!show)
            EXPECT_TRUE(mdl_PrintSetting::CreatePagePhotoData(data, *album.reportStyle(), album.photoList()->PhotoFolder()));
        AlbumPrintContext context;
        context.albumFilePath = albumFile;
        context.database = album.database();
        dialog = std::make_unique<AlbumPrintSettingUI>(context);
        AlbumPrintSettingUI& d = *dialog;
        d.setPersisterFactory([this](const QString&) -> std::unique_ptr<AlbumPersister> {
            if (failingSave)
                return failingSave();
            return std::make_unique<CountingPersister>(saves);
        });
        QObject::connect(&d, &AlbumPrintSettingUI::previewShown, [this] { ++shown; });
        d.setTargetFolder(QString());
        d.setIsAllAlbum(true);
        d.setVsPrinter(d.printer());
        d.setPhotoPropertyList(album.photoList()->PhotoPropertyList());
        d.setReportStyle(album.reportStyle());
        d.setPrintData(&data);
        d.setAlbum(&album);
        if (show)
            d.show();
        // The first pass runs also for a window that is not shown (the direct print): wait for it, so that it does
        // not run in the middle of a test.
        EXPECT_TRUE(waitFor([&d] { return d.LoadPhase() == 2; }));
        return d;
    }

    // The values of one column over a query, as text.
    QStringList column(const QString& sql) const
    {
        QStringList values;
        SqlStatement st = album.database()->prepare(sql, false);
        while (st.next())
            values << st.text(0);
        return values;
    }

    QAction* action(const char* key) const { return dialog->ocxToolbar->findChild<QAction*>(QString::fromLatin1(key)); }

    QString navigation() const
    {
        QString s;
        for (const char* key : {"PreviewTop", "PreviewPrevious", "SelectPage", "PreviewNext", "PreviewLast"})
            s += action(key)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }

    // A right click on the preview at `twips` of the page shown.
    void rightClick(const QPointF& twips)
    {
        QWidget* viewport = dialog->previewView()->viewport();
        QTest::mousePress(viewport, Qt::RightButton, {}, dialog->PreviewPointAt(twips));
    }

    // The page list as "a,b|c".
    QString pages() const
    {
        QStringList out;
        for (const PrintPageRecord& p : data.PrintPageList)
            out << p.FileNames.join(QLatin1Char(','));
        return out.join(QLatin1Char('|'));
    }

    // A print dialog that chooses pages first..last (0: no range) and accepts.
    void answerPrintDialog(int first = 0, int last = 0, const QString& pdf = QString())
    {
        seam.answerPrinterDialog([first, last, pdf](QPrinter& printer) {
            if (first > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(first, last);
            }
            if (!pdf.isEmpty())
                printer.setOutputFileName(pdf);
            return true;
        });
    }
};

} // namespace printdialog
