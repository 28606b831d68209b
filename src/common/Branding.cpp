/*
 * Reads the branding file oem.ini from the program folder into Glob(), then moves the fifteen
 * per-user settings between the settings store and Glob().SystemSettings. The store's name is
 * built from the RegistrySuffix that LoadOemIni reads, so the settings functions open the store
 * named by whatever suffix Glob() holds when they run. LoadSaveSettings does the transfer for both
 * LoadSystemSettings and SaveSystemSettings, taking names and defaults from one table indexed by
 * the Setting numbers.
 */
#include "common/Branding.h"

#include "common/AppState.h"
#include "common/MessageSeam.h"
#include "common/StringFunctions.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/SettingsStore.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The maker's own texts, the defaults of the branding file's company fields.
const QString kDefaultTitle = QStringLiteral("デジタル写真管理システム Orvane");
const QString kDefaultCompany = QStringLiteral("Orvane");
const QString kDefaultAddress = QString();
const QString kDefaultTag = QString();

// One row of kSettings: the value name in the store and the text used when the store holds
// nothing.
struct SettingDef {
    const char16_t* name;
    const char16_t* def; // nullptr: the user's documents folder
};

// Row i is setting index i; the bound checks below accept 0..14, so the array size and those
// checks change together.
const SettingDef kSettings[15] = {
    {u"FontBold", u"0"},
    {u"FontItalic", u"0"},
    // The installed Japanese face (the set-up installs the IPA fonts), not a Windows face no Linux machine has.
    {u"FontName", u"IPAPGothic"},
    {u"FontSize", u"11"},
    {u"自動ｱｯﾌﾟﾃﾞｰﾄ", u"1"},
    {u"miseiri", u"1"},
    {u"savepath", nullptr},
    {u"nohinpath", nullptr},
    {u"OnlineChk", u"0"},
    {u"PhotoAuto", u"1"},
    {u"AutoComp", u"1"},
    {u"BackUp", u"20"},
    {u"ErrCheck", u"0"}, // EntryFormValue::Card
    {u"PhotoZoom", u"1"},
    {u"ReportStyle", u"0"},
};

} // namespace

OemInfoRecord DefaultOemInfo()
{
    OemInfoRecord o;
    o.TITLE = o.TITLE_MAKE = kDefaultTitle;
    o.COMPNAME = o.COMPNAME_MAKE = kDefaultCompany;
    o.ADDRESS = o.ADDRESS_MAKE = kDefaultAddress;
    o.TAG = o.TAG_MAKE = kDefaultTag;
    return o;
}

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue, const QString& path)
{
    return platform::ReadProfileString(section, key, defaultValue, path, 255);
}

void LoadOemIni()
{
    AppState& g = Glob();
    const QString path = platform::programFolder() + QStringLiteral("/oem.ini");
    OemInfoRecord& o = g.OemInfo;
    const QString oem = QStringLiteral("OEM");
    o.TITLE = ReadIniString(oem, QStringLiteral("TITLE"), kDefaultTitle, path);
    o.COMPNAME = ReadIniString(oem, QStringLiteral("COMPNAME"), kDefaultCompany, path);
    o.ADDRESS = ReadIniString(oem, QStringLiteral("ADDRESS"), kDefaultAddress, path);
    o.TAG = ReadIniString(oem, QStringLiteral("TAG"), kDefaultTag, path);
    // The _MAKE keys default to the value just read for their partner, not to the built-in text,
    // so they must be read after it: TITLE=X with no TITLE_MAKE gives X in both.
    o.TITLE_MAKE = ReadIniString(oem, QStringLiteral("TITLE_MAKE"), o.TITLE, path);
    o.COMPNAME_MAKE = ReadIniString(oem, QStringLiteral("COMPNAME_MAKE"), o.COMPNAME, path);
    o.ADDRESS_MAKE = ReadIniString(oem, QStringLiteral("ADDRESS_MAKE"), o.ADDRESS, path);
    o.TAG_MAKE = ReadIniString(oem, QStringLiteral("TAG_MAKE"), o.TAG, path);
    // An empty REGISTRY key leaves the suffix empty, and the store is then named plain orv16.
    g.DataFolderName = ReadIniString(QStringLiteral("SETTING"), QStringLiteral("NAME"), QString(), path);
    g.RegistrySuffix = ReadIniString(QStringLiteral("SETTING"), QStringLiteral("REGISTRY"), QString(), path);

    // A second pass over the raw lines: a plain key also overwrites its partner, a _MAKE key only
    // itself. So "TITLE;A" then "TITLE_MAKE;B" leaves A and B, while the reverse order leaves A in
    // both.
    if (QFileInfo::exists(path)) {
        // Override lines "KEY;value" may stand anywhere; later lines win.
        for (const QString& line : platform::readLinesCp932(path)) {
            const QString key = GetField(line, QStringLiteral(";"), 1);
            const QString value = GetField(line, QStringLiteral(";"), 2);
            struct Pair { const char* key; QString* field; QString* partner; };
            const Pair pairs[] = {
                {"TITLE", &o.TITLE, &o.TITLE_MAKE},
                {"COMPNAME", &o.COMPNAME, &o.COMPNAME_MAKE},
                {"ADDRESS", &o.ADDRESS, &o.ADDRESS_MAKE},
                {"TAG", &o.TAG, &o.TAG_MAKE},
                {"TITLE_MAKE", &o.TITLE_MAKE, nullptr},
                {"COMPNAME_MAKE", &o.COMPNAME_MAKE, nullptr},
                {"ADDRESS_MAKE", &o.ADDRESS_MAKE, nullptr},
                {"TAG_MAKE", &o.TAG_MAKE, nullptr},
            };
            for (const Pair& p : pairs) {
                if (key == QLatin1String(p.key)) {
                    *p.field = value;
                    if (p.partner)
                        *p.partner = value;
                    break;
                }
            }
        }
    }
    // Set after the override pass, so the last TITLE line is the one shown.
    setApplicationTitle(o.TITLE);
}

QString RegistryAppName()
{
    return RegistryAppName(Glob().RegistrySuffix);
}

QString RegistryAppName(const QString& suffix)
{
    return QStringLiteral("orv16") + suffix;
}

int ReadProgramNo()
{
    platform::SettingsStore store(RegistryAppName());
    bool ok = false;
    // Surrounding spaces are dropped; a missing or non-numeric value gives 0.
    const int n = store.read(kSystemSection, kProgramNoValue).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString SettingValueName(int index)
{
    if (index < 0 || index > 14)
        return QString();
    return QString::fromUtf16(kSettings[index].name);
}

QString SettingDefault(int index)
{
    if (index < 0 || index > 14)
        return QString();
    // A null default is resolved at each call, so it follows the documents folder of the running
    // user.
    if (!kSettings[index].def)
        return platform::documentsFolder();
    return QString::fromUtf16(kSettings[index].def);
}

bool LoadSaveSettings(int mode, const QString& section, int index, QString* reason)
{
    if (mode != 0 && mode != 1)
        return false;
    platform::SettingsStore store(RegistryAppName());
    bool told = false;
    // True when the transfer failed; the first failure's reason is kept.
    const auto failed = [&](bool failure, const QString& why) {
        if (failure && !told && reason) {
            *reason = why.isEmpty() ? QDir::toNativeSeparators(store.fileName()) : why;
            told = true;
        }
        return failure;
    };
    if (index != -1 && (index < 0 || index > 14))
        return false;
    const int first = index == -1 ? 0 : index;
    const int last = index == -1 ? 14 : index;
    // The values written go in one change of the store (one lock, one copy, one sync), however many they are.
    QList<platform::SettingsValue> writes;
    bool failure = false;
    for (int i = first; i <= last; ++i) {
        const QString name = SettingValueName(i);
        if (mode == 0) {
            bool ok = true;
            QString why;
            QString value = store.read(section, name, QString(), &ok, &why);
            // failed() stands left of || so it runs even after an earlier failure; the other order
            // would short-circuit it.
            failure = failed(!ok, why) || failure;
            // An empty value, including one left by a failed read, takes the default, which is
            // queued to be written back so the store then holds it.
            if (value.isEmpty()) {
                value = SettingDefault(i);
                writes.append({section, name, value});
            }
            Glob().SystemSettings[i] = value;
        } else {
            writes.append({section, name, Glob().SystemSettings[i]});
        }
    }
    QString why;
    // The single write covers the defaults queued while loading, or every value when saving; its
    // failure counts like a read failure.
    failure = failed(!store.write(writes, &why), why) || failure;
    return failure;
}

QString RegistryFaultText(const QString& reason)
{
    return reason.isEmpty() ? kRegistryFaultText : kRegistryFaultText + QStringLiteral("\r\n") + reason;
}

bool SaveSystemSettings(const QString& title)
{
    QString reason;
    // LoadSaveSettings answers true on failure, so false here means all fifteen were written.
    if (!LoadSaveSettings(1, kSystemSection, -1, &reason))
        return true;
    MsgBox(RegistryFaultText(reason), MB::OKOnly | MB::Exclamation, title);
    return false;
}

void LoadSystemSettings()
{
    QString reason;
    // A failure only warns; SystemSettings then holds whatever was read, or the defaults.
    if (LoadSaveSettings(0, kSystemSection, -1, &reason))
        MsgBox(RegistryFaultText(reason), MB::OKOnly | MB::Exclamation, QStringLiteral("確認"));
}
