/*
 * Turns a stored page font into the QFont used for printing: the stored face name is looked up in
 * a fixed table of Windows Japanese faces and their IPA equivalents, and the size is set in pixels
 * of one twip each, so metrics come out in twips.
 */
#include "common/PageFont.h"

#include "common/Twips.h"

#include <QHash>

#include <cmath>

QString SubstituteFontFamily(const QString& storedName)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("MS UI Gothic"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")},
        {QStringLiteral("MS Mincho"), QStringLiteral("IPAMincho")},
        {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("MS PMincho"), QStringLiteral("IPAPMincho")},
    };
    // The lookup uses the trimmed name, but an unknown name is returned untrimmed, exactly as
    // stored.
    return table.value(storedName.trimmed(), storedName);
}

QFont PageFont::font() const
{
    QFont f(SubstituteFontFamily(name));
    // Points to twips as pixels, e.g. 10.5 pt → 210. Clamped to at least 1, because a size of 0 or
    // below would be refused by setPixelSize.
    f.setPixelSize(qMax(1, int(std::lround(size * twips::kPerPoint))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    // With kerning off, a string's advance does not depend on which glyphs stand next to each
    // other, so measured widths match what is drawn at any scale.
    f.setKerning(false);
    return f;
}
