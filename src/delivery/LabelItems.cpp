/*
 * Looks rows up by name with linear scans. Names may repeat, so find and value take the first
 * match and lastValue the last one.
 */
#include "delivery/LabelItems.h"

int LabelItems::find(const QString& name) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_rows[i].name == name)
            return i;
    }
    return -1;
}

QString LabelItems::value(const QString& name) const
{
    const int i = find(name);
    return i < 0 ? QString() : m_rows[i].value;
}

QString LabelItems::lastValue(const QString& name) const
{
    for (int i = count() - 1; i >= 0; --i) {
        if (m_rows[i].name == name)
            return m_rows[i].value;
    }
    return {};
}
