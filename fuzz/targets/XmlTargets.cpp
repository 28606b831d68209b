// Fuzz targets of the XML readers: the tree and the streamed reader against each other, the album settings file and
// its probes, PHOTO.XML, the index data read back, masters and the print-job list.
#include "FuzzTarget.h"

#include "album/Album.h"
#include "album/AlbumDatabase.h"
#include "album/AlbumFiles.h"
#include "album/AlbumLoader.h"
#include "album/AlbumPersisterQma.h"
#include "album/AlbumTemplate.h"
#include "album/FolderList.h"
#include "attributes/MasterFolderFile.h"
#include "common/AlbumSettingsTree.h"
#include "common/Errors.h"
#include "common/StandardDefinition.h"
#include "common/XmlDocument.h"
#include "common/XmlHelpers.h"
#include "common/XmlStream.h"
#include "mainwindow/DeliveryXmlImport.h"
#include "printing/Batchlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// One answer for one file whichever reads it: the tree and the stream refuse the same bytes.
PICTORUM_FUZZ_TARGET(xml_document)
{
    XmlParseError treeError;
    XmlParseError streamError;
    const XmlDocument tree = XmlDocument::parse(bytes, &treeError);
    const XmlDocument stream = ParseXmlPruned(bytes, [](int, const QString&) { return true; }, &streamError);
    if (tree.isNull() != stream.isNull()) {
        fuzz::disagree("xml_document", tree.isNull() ? QStringLiteral("the tree refused (%1), the stream read").arg(treeError.reason)
                                                     : QStringLiteral("the stream refused (%1), the tree read").arg(streamError.reason));
    }
    if (!tree.isNull() && tree.documentElement().name() != stream.documentElement().name())
        fuzz::disagree("xml_document", QStringLiteral("the document elements differ"));
    // Read in two pieces, cut where the last byte says: the same answer as the whole bytes. (Not for a document type:
    // the parser's push mode reads a quote inside a comment of its subset by where the pieces are cut.)
    if (bytes.contains("<!DOCTYPE"))
        return;
    XmlPrunedReader pieces([](int, const QString&) { return true; });
    const qsizetype cut = bytes.isEmpty() ? 0 : qsizetype(quint8(bytes.back())) * bytes.size() / 256;
    if (pieces.read(QByteArrayView(bytes).first(cut), false))
        pieces.read(QByteArrayView(bytes).sliced(cut), true);
    if (pieces.document().isNull() != stream.isNull())
        fuzz::disagree("xml_document",
                       QStringLiteral("the bytes cut at %1 into pieces %2, whole they were %3")
                           .arg(cut)
                           .arg(stream.isNull() ? QStringLiteral("read") : QStringLiteral("refused"))
                           .arg(stream.isNull() ? QStringLiteral("refused") : QStringLiteral("read")));
}

// A received album's settings file: the probes the start menu and File>Open run, then the head the open reads before
// it closes the album that is open.
PICTORUM_FUZZ_TARGET(album_settings)
{
    const QString file = fuzz::writeInput(fuzz::expanded(bytes), QStringLiteral("現場/現場.qma"));
    AlbumProbe probe;
    CheckOpenAlbumFile(file, &probe);
    CheckAlbumTemplate(file);
    ReadAlbumHeader(file);
    IsCustomerTemplateAlbum(file);
    const QString templates = fuzz::programFolder() + QStringLiteral("/Template/");
    AlbumPersisterQma::ReadSettingsHead(file, templates, false, QString());
    const auto head = AlbumPersisterQma::ReadSettingsHead(file, templates, true, QString());
    // The folder section, held as its text, read again as the open reads it before it takes the tree.
    if (head) {
        try {
            AlbumLoader::ReadFileFolderSection(head->root.firstChildElement(QStringLiteral("FolderList")));
        } catch (const AppError&) {
        }
    }
}

// A received album's settings file opened as File>Open opens it (its database an album's own, as a new album made
// it), saved as the close saves it, and opened again: what the program wrote of a file it took, it takes again, its
// index and labels' data as they came. A refusal of that file is a finding, and so is a save that cannot write what
// the open took (its reason said), or whose text the open's own reader would refuse (the save's guard,
// AlbumSettingsCheck, keeps such a text out of the file: here it is asked before the save). Seeds of large shapes
// stand for them (fuzz::expanded).
PICTORUM_FUZZ_TARGET(album_reopen)
{
    const QString file = fuzz::writeInput(fuzz::expanded(bytes), QStringLiteral("現場/現場.qma"));
    const QString templates = fuzz::programFolder() + QStringLiteral("/Template/");
    // The album's database and folders: one made once, copied afresh for each file.
    static const QString pristine = [] {
        const QString path = fuzz::scratchFolder() + QStringLiteral("/pristine.db");
        if (!CreateAlbumDatabase(path))
            fuzz::finding("album_reopen", QStringLiteral("no album database could be made"));
        return path;
    }();
    const QString files = AlbumFilesFolder(file, false) + QLatin1Char('/');
    for (const char* sub : {"Photo", "Stamp", "Draft", "Board"})
        QDir().mkpath(files + QLatin1String(sub));
    if (!QFile::copy(pristine, AlbumDatabasePath(file, false)))
        fuzz::finding("album_reopen", QStringLiteral("the album database could not be copied"));
    const auto open = [&](Album& album) {
        album.setGeneralAlbum(false);
        album.setTemplateFolder(templates);
        album.setAlbumFolder(QFileInfo(file).absolutePath() + QLatin1Char('/'));
        AlbumPersisterQma persister;
        persister.setConnectionString(file);
        return album.openAlbum(persister);
    };
    Album first;
    if (!open(first))
        return; // refused as it came: the program wrote nothing
    // The index and labels' data as the open took them, to come back so from what the close writes.
    const QString index = XmlHeldElement(first.keptIndexData()).xml();
    const QString labels = XmlHeldElement(first.keptPrintLabelData()).xml();
    QString refusal;
    try {
        refusal = AlbumSettingsRefusal(AlbumPersisterQma::SettingsText(first, AlbumPersisterQma::Writer::Pro));
    } catch (const AppError& e) {
        fuzz::finding("album_reopen", QStringLiteral("the program cannot write the file it took: ") + e.description());
    }
    if (!refusal.isEmpty())
        fuzz::finding("album_reopen", QStringLiteral("the program would write what its open refuses: ") + refusal);
    AlbumPersisterQma closing;
    closing.setConnectionString(file);
    const bool saved = first.SavePro(closing, 0);
    first.CloseAlbum();
    if (!saved)
        fuzz::finding("album_reopen", QStringLiteral("the close could not write the file the open took"));
    const QByteArray written = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    Album again;
    if (!open(again))
        fuzz::finding("album_reopen", QStringLiteral("the file the program wrote is refused:\n") + QString::fromLocal8Bit(written.left(4096)));
    if (XmlHeldElement(again.keptIndexData()).xml() != index
        || XmlHeldElement(again.keptPrintLabelData()).xml() != labels)
        fuzz::finding("album_reopen", QStringLiteral("the index or labels' data came back other than the open took them"));
    again.CloseAlbum();
}

// PHOTO.XML of delivery data, as the import reads and checks it.
PICTORUM_FUZZ_TARGET(delivery_xml)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("PHOTO/PHOTO.XML"));
    QString refusal;
    ReadDeliveryXml(file, &refusal);
}

// The index data the grid editor hands back (read as the album reads it back, within the nodes a reader keeps of a
// file from elsewhere), a template (as an album's template is read), and any XML file the program loads whole through
// LoadXML, pruned or not.
PICTORUM_FUZZ_TARGET(index_data)
{
    const QString file = fuzz::writeInput(fuzz::expanded(bytes), QStringLiteral("User/IndexData.xml"));
    // What the hand-back takes, written into a settings file as its save writes index data (an "Index" below the
    // root, with the attributes and contents taken, in Shift_JIS with the tags on lines of their own), is taken again
    // by the settings file's reader, with its comments: a refusal there, or a name it cannot write, is a finding.
    // So is the same made a tree first, as a command that reads the index data makes it.
    if (const XmlDocument handed = ReadHeldSettingsPart(file)) {
        for (const bool asTree : {false, true}) {
            XmlDocument settings = XmlDocument::create();
            XmlNode root = settings.setDocumentElement(settings.createElement(QStringLiteral("OrvaneAlbum")));
            XmlNode index = root.appendElement(QStringLiteral("Index"));
            const XmlNode taken = asTree ? XmlHeldElement(handed.documentElement()) : handed.documentElement();
            for (const auto& [name, value] : taken.attributes())
                index.setParsedAttribute(name, value);
            for (XmlNode c = taken.firstChild(); c; c = c.nextSibling())
                index.appendChild(c);
            QByteArray written;
            try {
                written = SaveXML2Bytes(root);
            } catch (const AppError& e) {
                fuzz::finding("index_data", QStringLiteral("the index data taken cannot be written: ") + e.description());
            }
            if (const QString refusal = AlbumSettingsRefusal(written); !refusal.isEmpty())
                fuzz::finding("index_data", QStringLiteral("the index data taken is refused in the settings file: ")
                                                + refusal);
            XmlParseError error;
            const XmlDocument again = ParseXmlPruned(written, AlbumSettingsPruning(), &error);
            XmlWriteOptions utf8;
            utf8.encoding = QStringLiteral("UTF-8");
            const XmlNode kept = again ? XmlHeldElement(again.documentElement().firstChildElement()) : XmlNode();
            if (!kept || XmlDocument::nodeToBytes(kept, utf8) != XmlDocument::nodeToBytes(XmlHeldElement(index), utf8))
                fuzz::finding("index_data", QStringLiteral("the settings file holds other index data than was taken"));
        }
    }
    LoadXML(file, XmlDocument::kMaxFileBytes, XmlDocument::kMostKeptNodes);
    LoadXML(file);
    LoadXMLPruned(file, [](int depth, const QString&) { return depth < 2; });
    AlbumTemplate albumTemplate;
    albumTemplate.ReadTemplate(file);
}

// A master of the folder tree, enciphered or plain, and the same bytes as the CSV folder tree reads them.
PICTORUM_FUZZ_TARGET(master_file)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("Master/工事M"));
    FolderList container;
    MasterFolderFile::Load(container, file);
    FolderList plain;
    MasterFolderFile::LoadPlain(plain, file);
    FolderList streamed;
    QByteArray copy(bytes.constData(), bytes.size());
    MasterFolderFile::ReadFolders(streamed, copy, file, &streamed, QStringLiteral("Master"));
}

// The print-job list of an album's folder.
PICTORUM_FUZZ_TARGET(print_job_list)
{
    const QString file = fuzz::writeInput(bytes, QStringLiteral("Batch/BatchList.xml"));
    Batchlist list;
    list.setBatchFolder(QFileInfo(file).absolutePath() + QLatin1Char('/'));
    list.setBatchFileName(QStringLiteral("BatchList.xml"));
    list.Load();
    list.NewBatchKey();
    // Read afresh as the batch print window and a registration read it, and a job added to it as it stands.
    list.Reload();
    list.Register(QStringLiteral("fuzz"), QStringLiteral("B9999999.BATCH"));
}
