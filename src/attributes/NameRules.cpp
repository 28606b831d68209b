/*
 * Tests a text against the eleven characters of kForbidden, stopping at the first one found, and
 * builds the refusal line: a CR, then those characters separated by blanks.
 */
#include "attributes/NameRules.h"

#include <QStringList>

namespace {

const QString kForbidden = QStringLiteral("\\/:,;*?\"<>|");

} // namespace

bool HasForbiddenCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (kForbidden.contains(c))
            return true;
    }
    return false;
}

QString ForbiddenCharacterLine()
{
    QStringList characters;
    for (const QChar c : kForbidden)
        characters << QString(c);
    return QStringLiteral("\r") + characters.join(QLatin1Char(' '));
}
