/*
 * Clamps the backup generations to 1 through 30, maps setting 12 between its number text and a 0/1
 * option, and writes both into the global settings before saving them all.
 */
#include "ui/BasicSettings.h"

#include "common/AppState.h"
#include "common/Branding.h"

#include <cmath>

namespace {
constexpr int kMostGenerations = 30;
constexpr int kFewestGenerations = 1;
} // namespace

GenerationsCheck CheckBackupGenerations(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The value is rounded to the nearest whole number before each test: "30.4" stays "30", "30.6"
    // becomes "30" with the warning, and "0.4", "abc" or an infinite value becomes "1".
    if (ok && std::isfinite(value) && std::nearbyint(value) > kMostGenerations)
        return {QString::number(kMostGenerations), QStringLiteral("最大値30を超えています。自動的に30にします。")};
    if (!ok || !std::isfinite(value) || std::nearbyint(value) < kFewestGenerations)
        return {QString::number(kFewestGenerations), QStringLiteral("最小値1を下回っています。自動的に1にします。")};
    return {QString::number(qint64(std::nearbyint(value))), QString()};
}

int EntryFormOption(const QString& setting)
{
    bool ok = false;
    const double value = setting.trimmed().toDouble(&ok);
    // For example, "0.0" and "abc" give 0, and "2" gives 1.
    return ok && value != 0 ? 1 : 0;
}

QString EntryFormSetting(int option)
{
    return option == 1 ? EntryFormValue::Table : EntryFormValue::Card;
}

bool SaveBasicSettings(const QString& generations, int option)
{
    AppState& g = Glob();
    g.SystemSettings[Setting::BackUpCount] = generations;
    g.SystemSettings[Setting::EntryForm] = EntryFormSetting(option);
    return SaveSystemSettings();
}
