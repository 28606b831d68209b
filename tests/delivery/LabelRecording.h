#pragma once
// The label tests' canvas and print target: they record what the label drawing draws (circles, lines and texts
// with their line width and style, font and measures, in twips of the label) and the jobs and pages of a print
// run; the canvas can be made to refuse a kind of drawing from a given call on, as a printer that fails does.
#include "delivery/LabelCanvas.h"
#include "delivery/LabelItems.h"
#include "delivery/LabelPrintTarget.h"
#include "delivery/frm_PrintLabel.h"

#include "attributes/CellGrid.h"

#include "common/Twips.h"
#include "common/XmlDocument.h"

#include <QComboBox>
#include <QPointF>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <optional>
#include <vector>

namespace labeltest {

struct LabelOp {
    enum Kind { Circle, Line, Text };
    Kind kind = Circle;
    QPointF from; // circle centre, line start, text top left (twips)
    QPointF to;   // line end
    double radius = 0;
    QString text;
    PageFont font;
    double width = 0;  // text width
    double height = 0; // text height
    int lineWidth = 0;
    int lineStyle = 0;

    // The first point in centimetres.
    QPointF cm() const { return from / twips::kPerCentimetre; }
};
using LabelOps = std::vector<LabelOp>;

class RecordingLabelCanvas : public LabelCanvas {
public:
    LabelOps* sink = &own;
    LabelOps own;
    // Drawings of this kind fail from the `failFrom`-th of them on (1 the first).
    std::optional<LabelOp::Kind> failKind;
    int failFrom = 1;

    bool drawCircle(const QPointF& centre, double radius) override
    {
        LabelOp op;
        op.kind = LabelOp::Circle;
        op.from = centre;
        op.radius = radius;
        return record(op);
    }
    bool drawLine(const QPointF& from, const QPointF& to) override
    {
        LabelOp op;
        op.kind = LabelOp::Line;
        op.from = from;
        op.to = to;
        return record(op);
    }

protected:
    bool drawText(const QPointF& at, const QString& text) override
    {
        LabelOp op;
        op.kind = LabelOp::Text;
        op.from = at;
        op.text = text;
        op.font = font();
        op.width = textWidth(text);
        op.height = textHeight(text);
        return record(op);
    }

private:
    bool record(LabelOp op)
    {
        if (failKind && *failKind == op.kind && ++m_seen[op.kind] >= failFrom)
            return false;
        op.lineWidth = lineWidth();
        op.lineStyle = lineStyle();
        sink->push_back(op);
        return true;
    }
    int m_seen[3] = {0, 0, 0};
};

// A print run's jobs, each a list of pages of recorded drawings.
class RecordingLabelTarget : public LabelPrintTarget {
public:
    using Page = LabelOps;
    using Job = std::vector<Page>;
    std::vector<Job> jobs;
    RecordingLabelCanvas canvas;
    bool setUpResult = true;
    bool startResult = true;
    QPointF offsets;

    bool SetUp() override { return setUpResult; }
    QPointF Offsets() const override { return offsets; }
    QString PrinterName() const override { return QStringLiteral("recorder"); }

    int pageCount() const
    {
        int n = 0;
        for (const Job& j : jobs)
            n += int(j.size());
        return n;
    }
    // Every page of every job, in order.
    std::vector<Page> pages() const
    {
        std::vector<Page> out;
        for (const Job& j : jobs)
            out.insert(out.end(), j.begin(), j.end());
        return out;
    }

protected:
    bool StartJob() override
    {
        if (!startResult)
            return false;
        jobs.emplace_back();
        return NewPage();
    }
    bool NewPage() override
    {
        jobs.back().emplace_back();
        canvas.sink = &jobs.back().back();
        return true;
    }
    bool EndJob() override
    {
        canvas.sink = &canvas.own;
        return true;
    }
    LabelCanvas& Canvas() override { return canvas; }
};

// The ops of one kind.
inline LabelOps only(const LabelOps& ops, LabelOp::Kind kind)
{
    LabelOps out;
    for (const LabelOp& op : ops)
        if (op.kind == kind)
            out.push_back(op);
    return out;
}

// The texts drawn, in order.
inline QStringList texts(const LabelOps& ops)
{
    QStringList out;
    for (const LabelOp& op : only(ops, LabelOp::Text))
        out << op.text;
    return out;
}

// Label items from (name, value) pairs; a name ending in "?" is a check-box row.
inline LabelItems makeItems(const QList<QPair<QString, QString>>& rows)
{
    QList<LabelItem> list;
    for (const auto& [name, value] : rows) {
        LabelItem item;
        item.name = name;
        if (item.name.endsWith(QLatin1Char('?'))) {
            item.name.chop(1);
            item.kind = LabelItemKind::Check;
        }
        item.value = value;
        list << item;
    }
    return LabelItems(list);
}

// The root element of an XML text (a test's layout).
inline XmlNode parseElement(const QString& xml)
{
    return XmlDocument::parseText(xml).documentElement();
}

// In the label window, the print of three CD labels, two to a sheet (two pages), on `labels`.
inline void printThreeCdLabels(frm_PrintLabel& window, RecordingLabelTarget& labels)
{
    window.setPrintTarget(&labels);
    window.cboLblLayout->setCurrentIndex(1);
    window.cboLblLayout_Click();
    window.optPrint[1]->setChecked(true);
    for (int r = 1; r <= window.spr_PLabel->MaxRows(); ++r)
        if (window.spr_PLabel->text(0, r) == QStringLiteral("メディア総枚数"))
            window.spr_PLabel->setText(1, r, QStringLiteral("3"));
    window.cmd_Print->click();
}

} // namespace labeltest
