#pragma once
// What the editor's text tool writes: the text and how it looks. The size is in points as the text appears at
// 100 % on a 96-dpi screen, so the text has the same size in the image whatever the zoom.
#include <QColor>
#include <QString>
#include <Qt>

struct TextSettings {
    QString text;
    // The default face; fontconfig substitutes a Japanese gothic face where it is not installed.
    QString fontFamily = QStringLiteral("ＭＳ ゴシック");
    int pointSize = 12;
    QColor color = QColor(0, 0, 0);
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Horizontal: left, centre or right; the text starts at the top of its region.
    Qt::Alignment alignment = Qt::AlignLeft;

    bool operator==(const TextSettings&) const = default;
};
