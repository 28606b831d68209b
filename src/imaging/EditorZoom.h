#pragma once
// The zoom of the photo editor's view: the zoom at which the whole image fits the view, and the eleven steps that
// zoom in and out walk through.
#include <QSize>
#include <QString>

#include <array>

class EditorZoom {
public:
    // The zoom steps in percent.
    static constexpr std::array<int, 11> ZoomSteps = {10, 25, 50, 75, 100, 125, 150, 200, 400, 800, 1600};

    // The percent at which an image of `image` fits a view of `view` whole, drawn from its top-left corner: by
    // width when the width-fitted height still fits, else by height; whole percents, rounded down. 100 for an
    // empty image or view.
    static int FitZoomFor(const QSize& view, const QSize& image);

    // Fits the image to the view: FitZoom and the zoom become the fitted percent and the step index the highest
    // step below it (0 when no step is below it).
    void fit(const QSize& view, const QSize& image);
    // Back to FitZoom ("元に戻す(&D)"), with the step index recomputed.
    void zoomOff();
    // The next step up; from a zoom on a step, the one after it. Nothing at the last step.
    void zoomIn();
    // The step at the index, one lower when the zoom stands on it; at step 0 the zoom stays 10.
    void zoomOut();

    int zoom() const { return m_zoom; }
    int FitZoom() const { return m_fitZoom; }
    int stepIndex() const { return m_index; }
    // The status bar's text: "表示倍率 = " + zoom + " %".
    QString statusText() const;

private:
    void indexBelowFit();

    int m_zoom = 100;
    int m_fitZoom = 100;
    int m_index = 0;
};
