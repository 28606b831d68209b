/*
 * Keeps the photo list's column widths in a per-user text file, matched by header text. Widths
 * turns columns 2 on into header-to-text pairs through widthText. SaveWidth merges those pairs
 * with the file's current lines while ChangeUserTextLines holds the file. LoadWidth takes the
 * first two TAB fields of each line and parses the width with readWidth. A failure leaves its
 * description in m_errDesc.
 */
#include "photolist/clsSprWidth.h"

#include "attributes/CellGrid.h"
#include "common/AppState.h"
#include "common/UserTextFile.h"

#include <QFileInfo>

#include <charconv>
#include <optional>

namespace {

const QString kTypeMismatchText = QStringLiteral("型が一致しません。");
const QString kFileAccessText = QStringLiteral("パス/ファイル アクセス エラーです。");

// The shortest text that reads back as the same single-precision number, with a point whatever the locale.
QString widthText(double width)
{
    char buffer[32];
    // The width is narrowed to float first, so the text is the shortest that reads back as that
    // float: 80.1 is written as "80.1".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, float(width));
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// A width as written by widthText (blanks around it allowed); nothing when it is not a number.
std::optional<float> readWidth(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return std::nullopt;
    float value = 0;
    const char* end = bytes.constData() + bytes.size();
    // from_chars must use up every byte: "80" reads as 80, while "80px", "8,0" or "+80" is
    // refused.
    const auto result = std::from_chars(bytes.constData(), end, value);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

QHash<QString, QString> clsSprWidth::Widths(const CellGrid& grid)
{
    QHash<QString, QString> widths;
    // Column 1 is skipped. When two columns share a header, the later column's width remains,
    // because insert replaces.
    for (int c = 2; c <= grid.MaxCols(); ++c) {
        const double width = grid.ColWidth(c);
        widths.insert(grid.text(c, 0), width == 0 ? QStringLiteral("1") : widthText(width));
    }
    return widths;
}

int clsSprWidth::SaveWidth(const CellGrid& grid, const QString& path, const QHash<QString, QString>& shown)
{
    const QHash<QString, QString> mine = Widths(grid);
    QString error;
    const bool written = ChangeUserTextLines(
        path,
        [&](QStringList& lines) {
            // The file as it stands: another program may have written widths since this one's were shown.
            QHash<QString, QString> onDisk;
            QStringList others;
            for (const QString& line : std::as_const(lines)) {
                const QString header = line.section(QLatin1Char('\t'), 0, 0);
                onDisk.insert(header, line.section(QLatin1Char('\t'), 1, 1));
                if (!mine.contains(header))
                    others << line;
            }
            QStringList out;
            for (int c = 2; c <= grid.MaxCols(); ++c) {
                const QString header = grid.text(c, 0);
                QString width = mine.value(header);
                // A width the user left as it was shown takes what the file holds now.
                const auto disk = onDisk.constFind(header);
                // Suppose shown gave "80", the grid still has 80 and the file now says 95: then 95
                // is written. Had the user set 100, 100 would be written. A header missing from
                // shown compares "" with a non-empty width, so the grid's width is kept.
                if (disk != onDisk.constEnd() && shown.value(header) == width)
                    width = *disk;
                out << header + QLatin1Char('\t') + width;
            }
            lines = out + others;
        },
        &error);
    if (!written) {
        // The reason ChangeUserTextLines gave is put inside full-width parentheses after the fixed
        // text.
        m_errDesc = kFileAccessText + QStringLiteral("（") + error + QStringLiteral("）");
        return kErrFileAccess;
    }
    return 0;
}

int clsSprWidth::LoadWidth(CellGrid& grid, const QString& path)
{
    // A missing file is not a failure: m_errDesc and the grid are left as they are.
    if (!QFileInfo(path).isFile())
        return kNoFile;
    bool ok = false;
    QString why;
    const QStringList lines = ReadUserTextLines(path, &ok, &why);
    if (!ok) {
        m_errDesc = why; // naming the file and why
        return kErrFileAccess;
    }
    for (const QString& line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A line with no TAB is all header, with an empty width. A line with more TABs gives only
        // its second field as the width.
        const QString header = tab < 0 ? line : line.left(tab);
        QString width;
        if (tab >= 0) {
            const qsizetype next = line.indexOf(QLatin1Char('\t'), tab + 1);
            width = line.mid(tab + 1, next < 0 ? -1 : next - tab - 1);
        }
        for (int c = 2; c <= grid.MaxCols(); ++c) {
            if (grid.text(c, 0) != header)
                continue;
            // A width is parsed only when its header matches a column, so bad lines for other
            // headers pass. The first bad one stops the load.
            const std::optional<float> value = readWidth(width);
            if (!value) {
                m_errDesc = kTypeMismatchText;
                return kErrTypeMismatch;
            }
            grid.setColWidth(c, double(*value));
        }
    }
    return 0;
}

QString SprWidthFilePath()
{
    return Glob().DataFolder + QStringLiteral("/CSprWth.ini");
}
