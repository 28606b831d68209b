#pragma once
// The rules of the photo information window that need no screen: the zoom steps of the photo view and its fit zoom,
// the window caption from the camera information of the photo file, and the checks a reference drawing passes
// before it is registered (path length, existence, type, record format).
#include "common/ImageMetadata.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <array>

namespace PhotoProperty {

// The zoom steps of the photo view, in percent.
inline constexpr std::array<int, 11> kZoomSteps = {10, 25, 50, 75, 100, 125, 150, 200, 400, 800, 1600};

// The zoom at which an image fills the view: the width when the view is at least as high as the image shown at the
// view's width, else the height; whole percent, cut off. 100 for an empty image or view.
int FitZoom(const QSize& image, const QSize& view);

// The zoom of the photo view: the fit zoom, the current step and the zoom shown.
class ZoomState {
public:
    // Shows the fit zoom; the current step becomes the highest step below it (unchanged when none is below).
    void fit(int fitZoom);
    // The next step (one further when that step is shown already), never beyond the last step.
    void zoomIn();
    // The current step when another zoom is shown, else the step before it; never below the first step.
    void zoomOut();

    int fitZoom() const { return m_fit; }
    int shown() const { return m_shown; }
    int currentStep() const { return kZoomSteps[std::size_t(m_index)]; }
    // "表示倍率 = " + the zoom shown + " %".
    QString label() const;

private:
    int m_fit = 100;
    int m_shown = 100;
    int m_index = 4;
};

// The window caption: "写真情報" alone without a file name; else "写真情報 (" + file name + ")" followed, when the
// camera information has a maker, by the maker, model, pixel height and width, pixel count and GPS parts.
QString WindowCaption(const QString& photoFileName, const CameraInfo& camera);

// The record format of a drawing file: "JPG" for the extension "jpg" in any case, else the extension in upper case.
QString RecordFormat(const QString& sourcePath);

// The register-filter modes: the drawing filter of the register dialog, its "all files" filter, or no dialog used.
inline const QString kFilterDrawings = QStringLiteral("FilterSankozu");
inline const QString kFilterAll = QStringLiteral("ALL");

// Whether the path takes more than 255 bytes in code page 932.
bool PathTooLong(const QString& path);
// The message for such a path.
QString PathTooLongMessage(const QString& path);

// Why a file chosen for "再登録" holds content of another type than the photo's file `photoFileName` says (its
// extension in upper case in the text).
QString ReplacementTypeText(const QString& photoFileName);
// The file chosen for "再登録", open in `fd` (`source` its path), read whole into `bytes` by the one picture reader
// (common/PictureReader.h) and judged before anything of the photo's file `photoFileName` is replaced: the reader's
// verdict, its content of the type the photo's name says (a JPEG under a JPEG's name, a PNG under a PNG's ...), and
// a decode of it (every block of a JPEG's scan, every report of its decoder counted). The reason the file may not
// replace the photo: the reader's (a read's, kDamagedPictureText, kUnreadablePictureText, kTooLargePictureText) or
// ReplacementTypeText; "" when it may, `bytes` then holding what was judged.
QString ReadReplacementPhoto(int fd, const QString& source, const QString& photoFileName, QByteArray& bytes);

} // namespace PhotoProperty
