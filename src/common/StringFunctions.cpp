#include "common/StringFunctions.h"

QString GetField(const QString& text, const QString& delimiter, int n)
{
    const QString s = text + delimiter;
    qsizetype pos = 0; // 1-based position of the last delimiter found, 0 before the first
    qsizetype a = 0;
    for (int i = 0; i < n; ++i) {
        a = pos;
        const qsizetype found = s.indexOf(delimiter, a); // searching from 1-based a + 1
        pos = found < 0 ? 0 : found + 1;
        if (pos == 0 && a > 0)
            return QString();
    }
    if (pos == 0)
        return s.right(s.size() - a);
    return s.mid(a, pos - 1 - a);
}

int CountFields(const QString& text, const QString& delimiter)
{
    if (delimiter.isEmpty())
        return 1;
    int count = 1;
    qsizetype from = 0;
    while (true) {
        const qsizetype found = text.indexOf(delimiter, from);
        if (found < 0)
            break;
        ++count;
        from = found + 1;
    }
    return count;
}
