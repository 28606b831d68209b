/*
 * Before each test, SetUp makes "prog", "data" and "albums" folders under the CleanState temporary
 * folder, points the program folder, AppFolder and DataFolder at them and loads the system
 * settings. Only after that does it write the fixture files into the program and data folders.
 * env, status, definition and modeList each write to one fixed place under those folders, and
 * every XML body goes through xml() and writeCp932. Tests call album or currentAlbum later and get
 * back the path of the file they made. The seam is cleared last, so a test sees only the messages
 * raised by its own steps.
 */
#pragma once
// A small installation and data folder for the tests of the probes, the standards catalogue and the start menu:
// environment files, standard definitions, the template table, "Ystatus.ini", "ModeList.xml" and album files,
// all written in the test as CP932 XML.
#include "common/AppState.h"
#include "common/Branding.h"
#include "common/MessageSeam.h"
#include "platform/Paths.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace startmenu_test {

// The display names of the standards the shipped catalogue offers, as the start menu lists them.
namespace names {
inline const QString kH22 = QStringLiteral("国交 H22");
inline const QString kH28 = QStringLiteral("国交 H28");
inline const QString kMaff = QStringLiteral("農水 H31");
inline const QString kGeneral = QStringLiteral("一般写真アルバム");
// Matches the template named by OrvaneC.env and the last row of the template table.
inline const QString kCustomer = QStringLiteral("Halven（株）Dunmerel鉄塔建替工事標準 Ｈ１６年２月版");
} // namespace names

// The declaration names Shift_JIS, and writeCp932 encodes the bytes to match; for example,
// xml("<a/>") gives the declaration, CRLF, "<a/>", CRLF.
inline QString xml(const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n") + body + QStringLiteral("\r\n");
}

class StartMenuFixture : public ::testing::Test {
protected:
    // Declared first, so it is built before the seam and the folders and destroyed after them.
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString prog;
    QString data;
    QString albums;

    void SetUp() override
    {
        prog = state.dir() + "/prog";
        data = state.dir() + "/data";
        albums = state.dir() + "/albums";
        QDir().mkpath(albums);
        QDir().mkpath(data);
        platform::setProgramFolder(prog);
        Glob().AppFolder = prog;
        Glob().DataFolder = data;
        // Runs before any file below exists; "prog" itself is never made here, because writeFile
        // creates its subfolders when the first env file is written.
        LoadSystemSettings();

        env("Orvane1.env", QStringLiteral("国交 H28"), "工事");
        env("Orvane2.env", QStringLiteral("国交 H28"), "工事");
        env("OrvaneA.env", QStringLiteral("国交 H22"), "工事");
        env("OrvaneB.env", QStringLiteral("農水 H31"), "工事");
        env("OrvaneI.env", QStringLiteral("一般写真アルバム"), "一般");
        env("OrvaneC.env", QStringLiteral("Halven（株）Dunmerel鉄塔建替工事標準 Ｈ１６年２月版"), "一般");
        // One line per env file, each followed by two numbers; Orvane1.env comes last and is the
        // only one with 0 in the first number.
        status("Orvane2.env,1,0\r\nOrvaneA.env,1,0\r\nOrvaneB.env,1,2\r\nOrvaneI.env,1,4\r\nOrvaneC.env,1,4\r\n"
               "Orvane1.env,0,0\r\n");

        definition("MLIT_A.xml", "koji", QStringLiteral("国交 工事 H22"),
                   "<PHOTO>YORYO_PHOTO_A.xml</PHOTO><koji>K_A.xml</koji><doboku>D_A.xml</doboku>");
        definition("MAFF_B.xml", "sekkei", QStringLiteral("農水 業務 H31"), "<photo>YORYO_PHOTO_B.xml</photo>");
        definition("GEN_C.xml", "koji", QStringLiteral("一般 定義"), "<photo>YORYO_PHOTO_GEN.xml</photo>");
        definition("CUS_D.xml", "koji", QStringLiteral("客先 定義"), "<photo>YORYO_PHOTO_CUS.xml</photo>");
        definition("NONE_E.xml", "koji", QStringLiteral("型なし"), "<photo>YORYO_PHOTO_NONE.xml</photo>");
        // The first row is "yoryo_photo_a.xml" in lower case, while MLIT_A.xml names
        // "YORYO_PHOTO_A.xml" under an upper-case PHOTO tag; NONE_E's photo file has no row at
        // all.
        testsupport::writeCp932(prog + "/IniFiles/ykf_template.ini",
                                QStringLiteral("yoryo_photo_a.xml,国交 H22\r\nYORYO_PHOTO_B.xml,農水 H31\r\n"
                                               "YORYO_PHOTO_GEN.xml,一般写真アルバム\r\n"
                                               "YORYO_PHOTO_CUS.xml,Halven（株）Dunmerel鉄塔建替工事標準 Ｈ１６年２月版\r\n"));
        // Lists MLIT_A and NONE_E in one section and MAFF_B in another; GEN_C and CUS_D are
        // defined but not listed.
        modeList(QStringLiteral("<ModeList><Category Name=\"国土交通省\"><Section Name=\"土木工事\">"
                                "<Item Offered=\"1\" EnvFile=\"MLIT_A.xml\"/><Item Offered=\"1\" EnvFile=\"NONE_E.xml\"/>"
                                "</Section></Category>"
                                "<Category Name=\"農林水産省\"><Section Name=\"業務\">"
                                "<Item Offered=\"1\" EnvFile=\"MAFF_B.xml\"/></Section></Category></ModeList>"));
        seam.clear();
    }

    void env(const QString& name, const QString& templateName, const QString& edition)
    {
        testsupport::writeCp932(prog + "/Env/" + name,
                                xml("<OrvaneEnvironment><OrvaneEnv Name=\"TemplateFolder\" Value=\"Template\"/>"
                                    "<OrvaneEnv Name=\"DefaultTemplateName\" Value=\"" + templateName + "\"/>"
                                    "<OrvaneEnv Name=\"Edition\" Value=\"" + edition + "\"/></OrvaneEnvironment>"));
    }
    void status(const QString& lines) { testsupport::writeCp932(data + "/Env/Ystatus.ini", lines); }
    void definition(const QString& file, const QString& kind, const QString& name, const QString& combination)
    {
        testsupport::writeCp932(prog + "/Def/" + file,
                                xml("<OrvaneMode><Kind>" + kind + "</Kind><Name>" + name + "</Name><Combination>"
                                    + combination + "</Combination><Diff/></OrvaneMode>"));
    }
    void modeList(const QString& body) { testsupport::writeCp932(data + "/Def/ModeList.xml", xml(body)); }

    // An album file; `attributes` go on the root as written.
    QString album(const QString& name, const QString& attributes, const QString& body = QString())
    {
        const QString path = albums + "/" + name;
        // The attributes are pasted in unquoted and unescaped, so callers supply the quotes
        // themselves.
        testsupport::writeCp932(path, xml("<OrvaneAlbum " + attributes + ">" + body + "</OrvaneAlbum>"));
        return path;
    }
    QString currentAlbum(const QString& name, const QString& kensaMode = QStringLiteral("MLIT_A.xml"))
    {
        // The KENSAMODE default is a definition that ModeList.xml offers.
        return album(name, "Version=\"16.0.1\" TemplateName=\"国交 H22\" KENSAMODE=\"" + kensaMode + "\"");
    }
};

} // namespace startmenu_test
