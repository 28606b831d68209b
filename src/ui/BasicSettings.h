#pragma once
// The rules of the environment-settings dialog (frm_Basic) that need no screen: the check of the backup generations
// when the box is left, the jump target of the check results, and the save of the settings.
#include <QString>

// The backup generations as the box shows them once it is left, and the warning to show first ("" for none).
struct GenerationsCheck {
    QString text;
    QString warning;
    bool operator==(const GenerationsCheck&) const = default;
};

// Above 30 gives "30" with "最大値30を超えています。自動的に30にします。"; 0, less, or a text that is not a number
// gives "1" with "最小値1を下回っています。自動的に1にします。"; a number in between stays, as a whole number.
GenerationsCheck CheckBackupGenerations(const QString& text);

// The option of the jump target for setting 12: 1 (the table form) for a number that is not 0, else 0 (the card
// form).
int EntryFormOption(const QString& setting);
// Setting 12 for an option: "1" for 1, "0" for 0 and anything else.
QString EntryFormSetting(int option);

// "設定": setting 11 := `generations`, setting 12 := EntryFormSetting(`option`), then all fifteen settings saved.
// True when saved; false after the registry warning when the save failed (the values stay in memory).
bool SaveBasicSettings(const QString& generations, int option);
