#pragma once
// A font of a printed page as albums and layouts store it: the stored face name ("ＭＳ ゴシック"), the size in
// points, bold and italic. The stored name stays in files and page models (a document writer names the font as the
// user chose it); the one substitution table below maps the Windows faces onto the Japanese faces installed here.
//
// Print layouts measure and draw text in twips: font() is the face at a pixel size of size × 20, so that its
// metrics (QFontMetricsF) are twips on any device, and a painter scaled from twips to the device draws it at its
// true size.
#include <QFont>
#include <QString>

struct PageFont {
    QString name;
    double size = 10; // points
    bool bold = false;
    bool italic = false;

    // The face to draw with, one twip to the pixel (see above), without hinting so that widths scale exactly.
    QFont font() const;
    bool operator==(const PageFont&) const = default;
};

// The installed face of a stored face name: "ＭＳ ゴシック" and "MS Gothic" give "IPAGothic", "ＭＳ Ｐゴシック",
// "MS PGothic" and "MS UI Gothic" give "IPAPGothic", the two Mincho faces the IPA Mincho faces; any other name is
// returned as it is (the font database finds it or falls back).
QString SubstituteFontFamily(const QString& storedName);
