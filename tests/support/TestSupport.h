#pragma once
// Helpers shared by the tests.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <memory>
#include <optional>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class QWidget;

namespace testsupport {

// The folder the test executable uses in place of the user's home (data, configuration, documents).
QString userRoot();
// The installation's data in the build tree (the program folder of the built programs).
QString builtProgramFolder();
// The project's source folder.
QString sourceFolder();

// Writes `bytes` to `path`, making its folder; fails the test on error.
void writeFile(const QString& path, const QByteArray& bytes);
// Writes `bytes` to the marked temporary `path` as a writer of the program killed while it wrote leaves it: marked as
// the program's own (platform::markOwnTemporary, where the name is of a marked temporary's shape), then made and
// filled.
void writeLeftover(const QString& path, const QByteArray& bytes);
// Writes `text` as CP932 with the given line ends.
void writeCp932(const QString& path, const QString& text);
// Reads a whole file.
QByteArray readFile(const QString& path);
// Every file, folder and link below `folder` with the bytes of each file (a folder as "<folder>", a link as "-> "
// and where it leads), by their paths relative to `folder`.
QMap<QString, QByteArray> treeOf(const QString& folder);
// An album listing as a mail carries it ("photo.html", to be written with writeCp932): the title line, then one
// block per photo with its image line (the photo's "写真ファイル名") and its attributes as key and value lines.
using ListingPhoto = QList<QPair<QString, QString>>;
QString albumListing(const QList<ListingPhoto>& photos);
// Writes the shell script `script` as the outside program `name` (platform/OutsidePrograms.h) and makes it runnable.
void writeStandIn(const QString& name, const QByteArray& script);
// The stand-in mail sender: it records its arguments ("args.txt", one a line), its TEMP ("folder.txt") and the data
// file ("data.dat") in the folder `record`, and takes the data file (the mail went) when `sends`.
void writeMailSenderStandIn(const QString& record, bool sends);
// The text of `bytes` as iconv reads them in `charset` ("CP932", "SHIFT_JIS"); nothing when a byte sequence does
// not decode.
std::optional<QString> strictlyDecoded(const QByteArray& bytes, const char* charset);
// The page count pdfinfo reads from a PDF; -1 when it cannot.
int pdfPageCount(const QString& path);
// A field pdfinfo reads from a PDF ("Title", "Pages", ...), trimmed; empty when it cannot.
QString pdfInfoField(const QString& path, const QString& field);

// The environment for running this test program again as a child: this process's, without the variables that
// share its tests out among several processes (a child runs exactly the tests its filter names).
QProcessEnvironment childEnvironment();

// Runs this test program again as another process, running only the tests of `testFilter` with the variables of
// `environment` added; answers what the other side wrote to `resultFile` ("timeout" when it did not end within a
// minute). The tests of two processes holding one album use it.
QString runInOtherProcess(const QString& testFilter, const QList<QPair<QString, QString>>& environment,
                          const QString& resultFile);
// Runs this test program again as another process running only `testFilter` with `environment` added, and answers
// how it ended: "killed" when it was stopped by SIGKILL (a child that killed itself at a fault point), "exit <code>"
// when it ended on its own, "timeout" when it did not end within a minute.
QString runChildProcess(const QString& testFilter, const QList<QPair<QString, QString>>& environment);
// Runs the one test `testName` of this program again in a child process whose offscreen screen is `size` (96 dpi);
// answers "" when it passed there, else the child's output. In the child, onScreenChild() is true: a test that
// finds its screen not of the size asked for there skips rather than run the child again.
QString runOnScreen(const QSize& size, const QString& testName);
bool onScreenChild();
// In a child process: kills this process with SIGKILL the `nth` time the fault point `point` is reached
// (platform/FaultPoints.h).
void killAtFaultPoint(const QString& point, int nth = 1);

// Runs `run` while no file may grow beyond `bytes`: a write past it fails as on a full disk.
void withFileSizeLimit(qint64 bytes, const std::function<void()>& run);

// A folder in which nothing may be made, replaced or removed any more, as a folder its user may no longer write, for
// as long as the object lives: its immutable flag set (so that root meets the refusal too, "Operation not
// permitted"), else (a file system without the flag, a user who may not set it) its write permission taken away.
// refused() says why neither held (the test skips then); the folder is writable again at the end.
class UnwritableFolder {
public:
    explicit UnwritableFolder(const QString& folder);
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    const std::string& refused() const { return m_refused; }
    // Writable again now (before the object's end).
    void release();

private:
    QString m_folder;
    std::string m_refused;
    bool m_immutable = false;
    bool m_permissions = false;
};

// The most memory `run` took over what this process held before it, in bytes: its resident peak (VmHWM) over its
// resident size before, the heap's free memory handed back first and the peak started again there; -1 when the system
// does not tell it.
qint64 peakBytesOf(const std::function<void()>& run);

// A fresh process-wide state, settings store and message seam for one test; restores them afterwards.
class CleanState {
public:
    CleanState();
    ~CleanState();
    QString dir() const { return m_dir->path(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Waits up to `msecs` (half a minute by default) for a file another process makes; whether it came.
bool waitForFile(const QString& path, int msecs = 30000);

// Types `text` into `w` as a Japanese input method commits it: one commit of the
// whole text, with no key that ends the entry (QTest's key clicks take ASCII only).
void typeText(QWidget* w, const QString& text);

// Sets the sync hook so that the first sync of a path `fails` takes (given its canonical path where it has one) fails
// with EIO, that path noted in `failed`; every other sync goes through. The test sets the hook back itself.
void failFirstSyncWhere(std::function<bool(const QString& path)> fails, QString* failed);

// Every character of the basic plane XML holds (TAB, LF and CR among the controls; LF and CR left out unless
// `lineBreaks`), then a sample of the supplementary planes: one of each block of 4,096 up to the end of the
// supplementary ideographs, and the last of each plane. For the tests that take every character through a writer and
// its reader.
QList<char32_t> xmlCharacters(bool lineBreaks = true);

// The album settings text `text` with `parts` in place of its own index and labels' data (none there: put before the
// root's end), declared and written in UTF-8 as a file received from elsewhere.
QByteArray receivedWithParts(QString text, const QString& parts);

} // namespace testsupport
