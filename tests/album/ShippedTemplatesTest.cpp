// The installation's templates: every shipped template loads and gives a new album that saves and opens again.
#include "AlbumFileFixture.h"

#include "album/AlbumTemplate.h"

#include <QDirIterator>

using namespace albumfile;

namespace {

// One installed template file: the folder it sits in and the file's name; general is true for
// every folder other than the plain Template folder.
struct ShippedTemplate {
    QString folder; // below the program folder
    QString name;
    bool general = false;
};

QList<ShippedTemplate> shippedTemplates()
{
    QList<ShippedTemplate> out;
    const QString program = testsupport::builtProgramFolder();
    // Each folder whose name starts with Template is listed, and each file in it counts as one
    // template.
    for (const QString& folder : QDir(program).entryList({QStringLiteral("Template*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString& name : QDir(program + QLatin1Char('/') + folder).entryList(QDir::Files))
            out.append({folder, name, folder != QLatin1String("Template")});
    }
    return out;
}

class ShippedTemplates : public AlbumFileTest {};

TEST_F(ShippedTemplates, EveryTemplateGivesAnAlbumThatSavesAndReopens)
{
    const QList<ShippedTemplate> templates = shippedTemplates();
    // With no templates found the loop below would pass with nothing tested, so a minimum count is
    // asserted first.
    ASSERT_GE(templates.size(), 7);
    int n = 0;
    for (const ShippedTemplate& t : templates) {
        SCOPED_TRACE((t.folder + QLatin1Char('/') + t.name).toStdString());
        AppState& g = Glob();
        // The album kind and the template folder are set before the template is opened, and they
        // differ between general and other folders.
        generalAlbum = t.general;
        g.KensaKind = t.general ? QString() : QStringLiteral("koji");
        templateFolder = testsupport::builtProgramFolder() + QLatin1Char('/') + t.folder + QLatin1Char('/');

        AlbumTemplate albumTemplate;
        ASSERT_TRUE(albumTemplate.OpenTemplate(templateFolder + t.name));
        ASSERT_TRUE(albumTemplate.AlbumPropertyList());
        ASSERT_TRUE(albumTemplate.PhotoPropertyList());
        EXPECT_GT(albumTemplate.PhotoPropertyList()->count(), 0);

        // Each template gets its own numbered folder, so one album never overwrites another;
        // general albums end in qmb, the others in qma.
        const QString file = state.dir() + QStringLiteral("/shipped%1/Album.%2").arg(++n).arg(QString::fromLatin1(t.general ? "qmb" : "qma"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        Album album;
        createOnDisk(album, file, t.name);
        // A fatal assertion inside createOnDisk only leaves that helper, so the test is stopped
        // here.
        ASSERT_FALSE(HasFatalFailure());
        addPhoto(album, nullptr, {});
        album.propertyList()->Item(kAlbumNameKey)->setValue(QStringLiteral("確認用"));
        ASSERT_TRUE(savePro(album, file));
        // The dump is taken after the save, so the reopened album must match what was written.
        const QStringList before = dumpAlbum(album);
        album.CloseAlbum();

        Album reopened;
        ASSERT_TRUE(reopen(reopened, file));
        EXPECT_EQ(dumpAlbum(reopened), before);
        EXPECT_EQ(reopened.Name(), QStringLiteral("確認用"));
        reopened.CloseAlbum();
    }
    // Any message shown for any template fails the test, and their texts are printed.
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.texts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
