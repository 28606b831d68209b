#include "printing/AlbumWordExport.h"

#include "album/AlbumDatabasePhotos.h"
#include "album/AlbumTemplate.h"
#include "album/ReportStyle.h"
#include "common/Errors.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/PagePainter.h"
#include "common/PictureFileCheck.h"
#include "common/ProgressSink.h"
#include "common/ProgressState.h"
#include "common/Rounding.h"
#include "common/RunningWork.h"
#include "common/ShownImage.h"
#include "common/Twips.h"
#include "printing/PageDataReader.h"
#include "printing/PrintData.h"
#include "printing/WordDocument.h"
#include "printing/mdl_ConvWord.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <optional>

using namespace mdl_ConvWord;

namespace {

constexpr double kTwipsPerCm = 567;
const QString kWordDrawingText = QStringLiteral("参考図");

double round2(double v)
{
    return RoundHalfEven(v, 2);
}

// An attribute that the document cannot hold, which ends the output: the file of the cell and why.
struct Unplaced {
    QString file;
    QString reason;
};

// Told of a picture the document leaves out, and why (AlbumWordExport::unshown).
using UnshownTeller = std::function<void(const QString& file, const QString& reason)>;

// A picture fitted upright into its box and placed with its top left corner at `left`, `top` (centimetres); nothing
// when an output leaves its place empty (AlbumPageRenderer::OutputPictureProblem), `unshown` told why. A name that
// leads out of its folder (`path` empty) is left out unnamed, as the PDF leaves it.
std::optional<WordPicture> fitted(const QString& path, bool drawing, double left, double top, double boxWidth,
                                  double boxHeight, const UnshownTeller& unshown)
{
    if (path.isEmpty())
        return std::nullopt;
    QSize pixels;
    if (const QString problem = AlbumPageRenderer::OutputPictureProblem(path, drawing, &pixels); !problem.isEmpty()) {
        if (unshown)
            unshown(NativePath(path), problem);
        return std::nullopt;
    }
    const QSizeF size = FitWordPicture(boxWidth, boxHeight, pixels.width(), pixels.height());
    WordPicture picture;
    picture.FileName = path;
    picture.Left = float(left);
    picture.Top = float(top);
    picture.Width = float(size.width());
    picture.Height = float(size.height());
    return picture;
}

// A shape of a page, in the order it is placed: a picture (of a reference drawing: `drawing`), or a text box with its
// text; `cell` is the page's cell (from 0) it belongs to.
struct PageShape {
    int cell = 0;
    bool isPicture = true;
    WordPicture picture;
    WordTextBox box;
    QString text;
    bool drawing = false;
};

// The pictures of a page's shapes made as the PDF holds them: decoded upright at kPrintPictureDpi of their boxes
// (never above their own size, as an output decodes them: read and judged once more) and encoded at the PDF's JPEG
// quality, side by side on the thread pool. A picture that cannot be put out leaves the shapes, its place empty as
// in the PDF, and `unshown` is told why.
void makePictures(QList<PageShape>& shapes, const UnshownTeller& unshown)
{
    Page page;
    std::vector<WordPicture*> pictures;
    for (PageShape& shape : shapes) {
        if (!shape.isPicture)
            continue;
        const WordPicture& p = shape.picture;
        PicturePageOp op;
        op.file = p.FileName;
        op.of = ImageFileOf::Album;
        op.box = QRectF(0, 0, double(p.Width) * twips::kPerCentimetre, double(p.Height) * twips::kPerCentimetre);
        page.ops.emplace_back(std::move(op));
        pictures.push_back(&shape.picture);
    }
    const std::vector<QString> problems = PagePainter::ForEachOutputPicture(
        page, kPrintPictureDpi, kPrintPictureDpi, [&pictures](size_t i, QImage image) {
            pictures[i]->Picture = PagePainter::EncodeJpeg(std::move(image), kPrintJpegQuality);
        });
    size_t picture = 0;
    for (qsizetype i = 0; i < shapes.size();) {
        if (!shapes[i].isPicture) {
            ++i;
            continue;
        }
        const QString& why = problems[picture++];
        if (!shapes[i].picture.Picture.isEmpty()) {
            ++i;
            continue;
        }
        const QString reason = why.isEmpty() ? kUnreadablePictureText : why;
        if (unshown)
            unshown(NativePath(shapes[i].picture.FileName), shapes[i].drawing ? DrawingReason(reason) : reason);
        shapes.removeAt(i);
    }
}

} // namespace

AlbumWordExport::AlbumWordExport(AlbumWordSources sources)
    : yield([] { QCoreApplication::processEvents(); })
    , m_sources(std::move(sources))
{
}

namespace {

// The failure message's first lines: kWordFailedText, the file (when known) with the reason.
QString failureLines(const QString& file, const QString& reason)
{
    QString text = kWordFailedText + QStringLiteral("\r\n");
    if (!file.isEmpty())
        text += file + QStringLiteral(" : ");
    return text + reason + QStringLiteral("\r\n");
}

} // namespace

QString WordFailedText(const QString& file, const QString& reason, int pagesHeld)
{
    return failureLines(file, reason)
        + (pagesHeld > 0 ? QStringLiteral("保存した文書には、この前までの%1ページを収めました。").arg(pagesHeld)
                         : QStringLiteral("保存した文書には何も収められていません。"));
}

QString WordFailedText(const QString& file, const QString& reason, const QString& saveFailure)
{
    QString text = failureLines(file, reason) + kWordNotSavedText;
    if (!saveFailure.isEmpty())
        text += QStringLiteral("\r\n") + saveFailure;
    return text;
}

QString AlbumWordExport::AttributeText(const QList<QPair<QString, QString>>& attributes, bool names)
{
    QString text;
    for (const auto& [caption, value] : attributes) {
        QString shown = value;
        if (names) {
            QStringList parts = value.split(QLatin1Char('\r'));
            for (QString& part : parts) {
                if (part.startsWith(QLatin1Char('\n')))
                    part.remove(0, 1);
            }
            shown = parts.join(QLatin1Char('\r') + QString(caption.size() * 2 + 3, QLatin1Char(' ')));
            text += caption + QLatin1Char(':');
        }
        text += QStringLiteral("  ") + shown + QLatin1Char('\r');
    }
    return text;
}

bool AlbumWordExport::MakeWordDocument(const QString& path)
{
    m_stopped = false;
    bool wayOut = false;
    // A document at that name already is replaced only by a complete one: a stopped or failed output keeps it. (A
    // link at the name is no document of the user's: the save refuses it and says so.)
    const QFileInfo there(NativePath(path));
    const bool replacing = there.exists() && !there.isSymLink();
    const AlbumPageSources& src = m_sources.album;
    if (!src.printData || !src.style)
        return false;
    ReportStyle& s = *src.style;
    const auto& pages = src.printData->PrintPageList;
    const int total = int(src.printData->PrintPhotoList.size());

    ProgressState* state = progress ? &progress->begin() : nullptr;
    if (state) {
        state->setOperation(QStringLiteral("Word文書 生成準備中…"));
        state->setItem(QString());
        state->setMaximum(100);
        state->setValue(0);
    }
    const auto endProgress = [this] {
        if (progress)
            progress->end();
    };

    WordDocument document;
    const QMarginsF& m = m_sources.margins;
    WordPageSetup setup;
    setup.TopMargin = float(m.top() / kTwipsPerCm);
    setup.BottomMargin = float(m.bottom() / kTwipsPerCm);
    setup.LeftMargin = float(m.left() / kTwipsPerCm);
    setup.RightMargin = float(m.right() / kTwipsPerCm);
    setup.PaperSize = WordPaperSize(m_sources.printerPaperCode);
    setup.Orientation = m_sources.landscape ? 1 : 0;
    SetWordPageSetup(document, setup);
    document.setSectionCount(int(pages.size()));

    const PageFont font{s.PhotoFontName, double(s.PhotoFontSize), s.PhotoFontBold, s.PhotoFontItalic};
    std::optional<Unplaced> failure; // what ended the output
    try {
        const bool full = s.PhotoCountHorizontal == 1 && s.PhotoCountVertical == 1 && !s.PhotoPropertyListEnabled;
        const double boxWidth = s.PhotoTwipsWidth(full, src.formatListText) / kTwipsPerCm * 0.95;
        const double boxHeight = s.PhotoTwipsHeight(false, full, src.formatListText) / kTwipsPerCm * 0.95;
        AlbumTemplate albumTemplate;
        const PropertyList* templateList = nullptr;
        if (s.PhotoPropertyListEnabled && albumTemplate.OpenTemplate(src.templateFolder + src.templateName))
            templateList = albumTemplate.PhotoPropertyList().get();
        const double topMargin = m.top() / kTwipsPerCm;
        const int columns = std::max<int>(1, s.PhotoCountHorizontal);
        int done = 0;

        for (size_t j = 0; j < pages.size(); ++j) {
            if ((work && work->stopAgreed()) || (state && state->stopAgreed())) {
                m_stopped = true;
                wayOut = true;
                break;
            }
            if (state && state->stopRequested()) {
                if (MsgBox(QStringLiteral("中止してもよろしいですか？"), MB::YesNo | MB::Information,
                           QStringLiteral("確認"))
                    == MsgResult::Yes) {
                    m_stopped = true;
                    break;
                }
                state->clearStopRequest();
            }
            const PrintPageRecord& page = pages[j];
            // The page's shapes first, then its pictures made side by side, then everything placed in order. A shape
            // that cannot be made ends the output, but the shapes before it are placed first, as they would have been
            // had they been placed one by one: the document saved then holds every cell up to it, and ends there.
            QList<PageShape> shapes;
            QString cellFile;
            const auto addPicture = [&shapes](int cell, std::optional<WordPicture> picture, bool drawing) {
                if (picture)
                    shapes.append({cell, true, std::move(*picture), {}, {}, drawing});
            };
            try {
                for (qsizetype k = 0; k < page.FileNames.size(); ++k) {
                    const QString& fileName = page.FileNames[k];
                    const bool photo = fileName.startsWith(QLatin1Char('P'));
                    const QString path = FileInFolder(photo ? src.photoFolder : src.draftFolder, fileName);
                    cellFile = path.isEmpty() ? fileName : NativePath(path);
                    const qint32 number = fileName.mid(1, 7).toInt();
                    const int column = int(k) % columns + 1;
                    const int row = int(k) / columns + 1;
                    const double cellLeft =
                        (m.left() + (s.CellTwipsWidth() + s.SeparatorTwips) * (column - 1)) / kTwipsPerCm;
                    const double cellTop =
                        (m.top() + (s.CellTwipsHeight() + s.SeparatorTwips) * (row - 1)) / kTwipsPerCm;
                    const double left = cellLeft + ReportStyle::PhotoTwipsLeft() / kTwipsPerCm;
                    const double top = cellTop + ReportStyle::PhotoTwipsTop() / kTwipsPerCm;

                    // A picture that cannot be put out leaves its place empty, and the rest of the cell is placed.
                    std::optional<WordPicture> picture = fitted(path, !photo, left, top, boxWidth, boxHeight, unshown);
                    if (picture) {
                        picture->Left = float(round2(picture->Left));
                        picture->Top = float(round2(picture->Top));
                        picture->Width = float(round2(picture->Width));
                        picture->Height = float(round2(picture->Height));
                    }
                    const double pictureLeft = round2(left);
                    const double pictureTop = round2(top);
                    addPicture(int(k), std::move(picture), !photo);

                    if (s.DraftEnabled && !s.DraftLarge && src.reader) {
                        // Up to three drawings in a row beside the photo, in its bottom quarter.
                        const QStringList drafts = src.reader->DraftFileNames(DrawingOwnerNumber(fileName));
                        const double wd = (boxWidth * 2 / 3 - boxWidth / 20) / 3;
                        const double hd = boxHeight / 4;
                        double x = pictureLeft + boxWidth + boxWidth / 40;
                        const double y = pictureTop + boxHeight - boxHeight / 4;
                        for (qsizetype i = 0; i < drafts.size() && i < 3; ++i) {
                            addPicture(int(k), fitted(FileInFolder(src.draftFolder, drafts[i]), true, x, y, wd, hd, unshown),
                                       true);
                            x += wd + wd / 40;
                        }
                    }

                    if (s.PhotoPropertyListEnabled) {
                        WordTextBox box;
                        box.Left = float(round2(cellLeft + boxWidth + 0.2));
                        box.Top = float(round2(cellTop - topMargin));
                        box.Width = float(round2(s.CellTwipsWidth() / kTwipsPerCm - boxWidth - 0.2));
                        box.Height = float(round2(boxHeight - boxHeight / 4 - 0.1));
                        QString text;
                        if (!photo) {
                            text = kWordDrawingText;
                        } else {
                            const std::optional<QHash<QString, QString>> columnsOfRow =
                                src.reader ? src.reader->PhotoColumns(number) : std::nullopt;
                            QList<QPair<QString, QString>> attributes;
                            for (const PropertyPtr& item : *s.PhotoPropertyList()) {
                                if (!AlbumPageRenderer::IsChosenAttribute(*item))
                                    continue;
                                QString caption;
                                QString value;
                                const QString column =
                                    templateList ? GetPropertyColumnKey(*templateList, item->key()) : QString();
                                if (!column.isEmpty()) {
                                    caption = templateList->Item(item->key())->Caption();
                                    value = columnsOfRow ? columnsOfRow->value(column) : QString();
                                }
                                attributes.append({caption, value});
                            }
                            text = AttributeText(attributes, s.PhotoPropertyNameEnabled);
                        }
                        shapes.append({int(k), false, {}, box, text, false});
                    }
                }
            } catch (const AppError& e) {
                failure = Unplaced{cellFile, e.description()};
            }
            makePictures(shapes, unshown);
            const qsizetype placeable = shapes.size();

            // A page whose cells are all left empty is a page all the same; a page the failure came at before
            // anything of it was made is none.
            if (placeable > 0 || !failure)
                document.goToSection(int(j));
            for (qsizetype k = 0, at = 0; k < page.FileNames.size() && (at < placeable || !failure); ++k) {
                ++done;
                if (state) {
                    state->setOperation(QStringLiteral("Word文書生成中   ") + QString::number(done) + QLatin1Char('/')
                                        + QString::number(total));
                    state->setItem(page.FileNames[k]);
                }
                for (; at < placeable && shapes[at].cell == k; ++at) {
                    PageShape& shape = shapes[at];
                    if (shape.isPicture) {
                        SetPhotoFile(document, shape.picture);
                        shape.picture.Picture.clear(); // written to the document's own file
                    } else {
                        SetTextBox(document, shape.box, shape.text, font);
                    }
                }
                if (state && total > 0 && done * 100 / total <= 100)
                    state->setValue(done * 100 / total);
                if (yield)
                    yield();
            }
            shapes.clear();
            PagePainter::ReleaseFreedPictures();
            if (failure)
                break;
        }
    } catch (const AppError& e) {
        failure = Unplaced{QString(), e.description()};
    }

    if (failure && replacing) {
        endProgress();
        MsgBox(WordFailedText(failure->file, failure->reason, kWordKeptText), MB::OKOnly | MB::Critical,
               kWordFailedTitle);
        return false;
    }
    if (failure) {
        // The pages made so far are kept, the document ending with the last cell placed; the message names what
        // ended it and what the document holds.
        // When that save fails too (its folder gone, a link at its name, a full medium) no document exists, and
        // the message says so with the reason instead.
        const int pagesHeld = document.currentSection() + 1;
        document.endAtCurrentSection();
        const bool saved = document.save(path);
        endProgress();
        MsgBox(saved ? WordFailedText(failure->file, failure->reason, pagesHeld)
                     : WordFailedText(failure->file, failure->reason, document.errorString()),
               MB::OKOnly | MB::Critical, kWordFailedTitle);
        return false;
    }
    // A stop for a way out (close, open ...) saves nothing, nor does one that would replace a file.
    if (m_stopped && (replacing || wayOut)) {
        endProgress();
        return false;
    }
    if (state && !m_stopped) {
        state->setOperation(QStringLiteral("Word文書 保存中…"));
        state->setItem(QString());
    }
    if (!document.save(path)) {
        endProgress();
        MsgBox(kWordFailedText + QLatin1Char('\n') + document.errorString(), MB::OKOnly | MB::Critical, kWordFailedTitle);
        return false;
    }
    if (state && !m_stopped)
        state->setOperation(QStringLiteral("Word文書 作成完了"));
    endProgress();
    return true;
}
