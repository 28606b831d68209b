/*
 * Helpers for text line ends, the album's database path, XML document types, attribute columns,
 * drawing-grid rows, transmission attributes, and list scrolling while dragging. Each function
 * works on its own inputs. The exceptions are GetAlbumDbPath, which reads the shared
 * Glob().IsGeneralAlbum flag, and AutoScrollList, which acts on AutoScrollDecision's step.
 */
#include "album/OrvaneMainHelpers.h"

#include "album/AlbumFiles.h"
#include "common/FileFunctions.h"
#include "common/AppState.h"
#include "common/XmlHelpers.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QFileInfo>
#include <QScrollBar>
#include <QThread>

#include <cmath>

namespace OrvaneMain {

int CountCR(const QString& text)
{
    return static_cast<int>(text.count(QChar(13)));
}

QString ToCrLf(const QString& text)
{
    // Text with no line feed comes back as it is, without building a new string.
    if (!text.contains(QChar(10)))
        return text;
    QString out;
    // The extra eighth is only a starting capacity; the string grows past it if more carriage
    // returns are inserted.
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A line feed that already follows a carriage return is kept as it is, so "a\r\nb\nc"
        // becomes "a\r\nb\r\nc".
        if (c == QChar(10) && (i == 0 || text.at(i - 1) != QChar(13)))
            out += QStringLiteral("\r\n");
        else
            out += c;
    }
    return out;
}

QString GetAlbumDbPath(const QString& albumFilePath)
{
    if (albumFilePath.trimmed().isEmpty())
        return QString();
    QString path = albumFilePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    const QString name = info.completeBaseName();
    const QString suffix = info.suffix();
    // Only the last extension is cut from the path. For "C:/x/A.b.qma", base is "C:/x/A.b", name
    // is "A.b" and stem is "C:/x/A.b.Files/A.b".
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    const QString folder = base + (Glob().IsGeneralAlbum ? QStringLiteral("I.Files") : QStringLiteral(".Files"));
    const QString stem = folder + QLatin1Char('/') + name;
    const QString accdb = NativePath(stem + QStringLiteral(".accdb"));
    if (QFileInfo(accdb).isFile())
        return accdb;
    // Only the extension changes: a ".accdb" elsewhere in the path stays as it is.
    return NativePath(stem + QStringLiteral(".mdb"));
}

XmlNode LoadDocType(const QString& path)
{
    XmlParseError error;
    const XmlDocument doc = XmlDocument::load(NativePath(path), &error);
    if (!doc) {
        ShowParseError(error, path);
        return {};
    }
    // Only the document's direct children are searched.
    for (const XmlNode& n : doc.node().childNodes()) {
        if (n.kind() == XmlNodeKind::DocumentType)
            return n;
    }
    return {};
}

bool IsDrawingColumnKey(const QString& key)
{
    return key.contains(QStringLiteral("参考図")) || key.contains(QStringLiteral("記録形式"))
        || key.contains(QStringLiteral("付加情報"));
}

QString GetPropertyColumnKey(const PropertyList& list, const QString& key)
{
    int position = 0;
    for (const PropertyPtr& p : list) {
        if (IsDrawingColumnKey(p->key()))
            continue;
        // The position is 1-based and counts only non-drawing attributes. For keys [a, 参考図1, b],
        // key b gives "PCol2".
        ++position;
        if (p->key() == key)
            return QStringLiteral("PCol") + QString::number(position);
    }
    return QString();
}

bool ReadDraftProperties(const QAbstractItemModel& grid, PropertyList& list, const QString& keyPrefix, int row)
{
    // The lambda turns the 1-based row and column into the model's 0-based index; row 6 holds the
    // headers.
    auto cell = [&grid](int r, int c) { return grid.data(grid.index(r - 1, c - 1)).toString(); };
    const int columns = grid.columnCount();
    for (int col = 1; col <= columns; ++col) {
        const QString text = cell(row, col);
        const QString header = cell(6, col);
        const PropertyPtr p = list.Item(keyPrefix + header.right(3));
        // Columns before the missing attribute have already been written, and they stay written.
        if (!p)
            return false;
        p->setValue(text);
    }
    return true;
}

void SetTransmitState(Photo& photo)
{
    const PropertyListPtr& list = photo.propertyList();
    if (!list)
        return;
    auto set = [&list](const QString& key, const QString& value) {
        if (const PropertyPtr p = list->Item(key))
            p->setValue(value);
    };
    const PropertyPtr interim = list->Item(QStringLiteral("中間検査"));
    if (interim && interim->text().isEmpty()) {
        set(QStringLiteral("伝送状態"), QString());
        set(QStringLiteral("伝送処理"), QStringLiteral("しない"));
    }
    // This check runs after the interim check, so a passing result overrides it: 伝送状態 ends as
    // "検査済" even when 中間検査 is empty.
    const PropertyPtr result = list->Item(QStringLiteral("検査結果"));
    if (result && result->text() == QStringLiteral("○：合格")) {
        set(QStringLiteral("伝送状態"), QStringLiteral("検査済"));
        set(QStringLiteral("伝送処理"), QStringLiteral("しない"));
    }
}

AutoScrollStep AutoScrollDecision(int y, int height)
{
    // Height 200 gives an edge of 20. Then y 10 gives {-1, 5} and y 190 gives {1, 5}. A height of
    // 4 rounds the edge to 0, so nothing scrolls.
    const int edge = static_cast<int>(std::lrint(height / 10.0));
    if (edge <= 0)
        return {};
    if (y > 0 && y < edge)
        return {-1, y / 2};
    if (y > height - edge && y < height)
        return {1, (height - y) / 2};
    return {};
}

int AutoScrollList(int y, QAbstractScrollArea* control)
{
    if (!control)
        return 0;
    const AutoScrollStep step = AutoScrollDecision(y, control->viewport()->height());
    if (step.lines == 0)
        return 0;
    QScrollBar* bar = control->verticalScrollBar();
    // Each call scrolls one single step. The pause that follows blocks the calling thread.
    bar->triggerAction(step.lines < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    if (step.pauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(step.pauseMs));
    return step.lines;
}

} // namespace OrvaneMain
