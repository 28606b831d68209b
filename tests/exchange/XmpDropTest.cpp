// What a drop on the blackboard-data drop window collects, and that the window hands it to the import.
#include "common/MessageSeam.h"
#include "exchange/XmpDropFiles.h"
#include "exchange/frm_XMP.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <QImage>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

namespace exchange_XmpDropTest {

class XmpDropTest : public ::testing::Test {
protected:
    testsupport::CleanState state;
    ScriptedMessageSeam seam;
    QString path(const QString& name) const { return state.dir() + "/" + name; }
    void image(const QString& name, const char* format = "JPEG")
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QImage i(8, 8, QImage::Format_RGB32);
        i.fill(Qt::gray);
        ASSERT_TRUE(i.save(path(name), format));
    }
};

TEST_F(XmpDropTest, FilesAndFoldersAreCollectedInDropOrder)
{
    image("a.jpg");
    image("b.png", "PNG");
    image("F/x.JPEG");
    image("F/w.jpg");
    image("F/sub/y.jpg");
    testsupport::writeFile(path("F/notes.txt"), "x");
    image("G/z.jpg");
    testsupport::writeFile(path("noext"), "x");

    const auto files = CollectDroppedJpegs({path("a.jpg"), path("b.png"), path("F"), path("noext"), path("G")});
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(*files, (QStringList{path("a.jpg"), path("F/w.jpg"), path("F/x.JPEG"), path("F/sub/y.jpg"),
                                   path("G/z.jpg")}));
    EXPECT_EQ(seam.texts(), (QStringList{QStringLiteral("b.png:JPEGファイル以外は登録できません。"),
                                         QStringLiteral("noext:JPEGファイル以外は登録できません。")}));
    EXPECT_EQ(seam.messages().first().title, QStringLiteral("確認"));

    // An item that is neither a file nor a folder ends the drop: nothing is imported.
    EXPECT_FALSE(CollectDroppedJpegs({path("a.jpg"), path("gone.jpg")}).has_value());
    EXPECT_FALSE(CollectDroppedJpegs({}).has_value());
}

// Drops on the window as the desktop sends them (URLs), a table of the cases: what reaches the import, in order, and
// the messages before it. Text that holds no URLs is no drop of files.
TEST_F(XmpDropTest, DropsOnTheWindow)
{
    image("a.jpg");
    image("b.png", "PNG");
    image("F/x.jpg");
    image("F/sub/y.jpg");
    image("G/z.jpg");
    image("H/h.jpeg");
    testsupport::writeFile(path("noext"), "x");
    auto local = [this](const char* name) { return QUrl::fromLocalFile(path(name)); };
    const QString refused = QStringLiteral(":JPEGファイル以外は登録できません。");
    struct Case {
        const char* name;
        QList<QUrl> urls;
        std::optional<QStringList> imported; // none: no import
        QStringList messages;
    };
    const Case cases[] = {
        {"a JPEG, a PNG and a folder", {local("a.jpg"), local("b.png"), local("F")},
         QStringList{path("a.jpg"), path("F/x.jpg"), path("F/sub/y.jpg")}, {"b.png" + refused}},
        {"two folders, the first one's files first", {local("H"), local("G")}, QStringList{path("H/h.jpeg"), path("G/z.jpg")},
         {}},
        {"a file without extension", {local("noext"), local("a.jpg")}, QStringList{path("a.jpg")}, {"noext" + refused}},
        {"an item that is neither file nor folder", {local("a.jpg"), local("gone")}, std::nullopt, {}},
        {"a URL that is no local file", {local("a.jpg"), QUrl("http://example.com/c.jpg")}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seam.clear();
        std::optional<QStringList> imported;
        frm_XMP* form = frm_XMP::Show([&imported](const QStringList& files) { imported = files; });
        QMimeData data;
        data.setUrls(c.urls);
        form->dropPaths(frm_XMP::DroppedPaths(&data));
        EXPECT_EQ(imported, c.imported);
        EXPECT_EQ(seam.texts(), c.messages);
        for (const auto& m : seam.messages())
            EXPECT_EQ(m.title, QStringLiteral("確認"));
        form->close();
    }
    QMimeData text;
    text.setText(path("a.jpg"));
    EXPECT_TRUE(frm_XMP::DroppedPaths(&text).isEmpty());
}

TEST_F(XmpDropTest, TheWindowHandsTheFilesToTheImport)
{
    image("a.jpg");
    QStringList imported;
    int calls = 0;
    frm_XMP* form = frm_XMP::Show([&](const QStringList& files) {
        imported = files;
        ++calls;
    });
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "frm_XMP");
    EXPECT_TRUE(form->acceptDrops());
    // At the right edge of the screen, vertically centred; in front of its owner, kept above no window.
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_GT(form->frameGeometry().left(), screen.center().x());
    EXPECT_LE(form->frameGeometry().right(), screen.right());
    EXPECT_NEAR(form->frameGeometry().center().y(), screen.center().y(), 2);
    form->dropPaths({path("a.jpg")});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(imported, QStringList{path("a.jpg")});
    // A drop of nothing usable imports nothing.
    form->dropPaths({path("gone")});
    EXPECT_EQ(calls, 1);
    // One window at a time: showing it again raises the open one, which then hands its drops to the new import.
    int later = 0;
    EXPECT_EQ(frm_XMP::Show([&later](const QStringList&) { ++later; }), form);
    form->dropPaths({path("a.jpg")});
    EXPECT_EQ(later, 1);
    EXPECT_EQ(calls, 1);
    form->btnClose->click();
}

} // namespace exchange_XmpDropTest
using namespace exchange_XmpDropTest;
