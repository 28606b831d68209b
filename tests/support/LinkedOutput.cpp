/*
 * Makes an output path a symbolic link to a file in another folder and records that file's bytes,
 * time and neighbours, so the expect methods can check after a write that none of it changed. The
 * constructor moves a regular file found at the path aside as "held-" plus its name, or writes
 * test bytes there; the destructor removes the link and moves that file back.
 */
#include "LinkedOutput.h"

#include "platform/SaveFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

QStringList filesIn(const QString& folder)
{
    // Hidden and system entries are listed too and sorted by name, so a temporary file a writer
    // leaves beside the target makes the lists differ.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

LinkedOutput::LinkedOutput(const QString& path, const QString& elsewhere) : m_path(path)
{
    QDir().mkpath(elsewhere);
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_target = QDir(elsewhere).filePath(QStringLiteral("held-") + QFileInfo(path).fileName());
    // QFile::rename does not replace an existing file, so a held file left by an earlier run must
    // go first.
    QFile::remove(m_target);
    // A link or nothing at `path` is not moved: the target gets the test's own bytes instead, and
    // the destructor restores nothing.
    if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) {
        m_moved = QFile::rename(path, m_target);
        EXPECT_TRUE(m_moved) << path.toStdString();
    } else {
        writeFile(m_target, "held elsewhere\r\n");
    }
    // A time of its own, so that a write through the link shows even within the same second.
    QFile held(m_target);
    EXPECT_TRUE(held.open(QIODevice::ReadWrite)
                && held.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    held.close();
    m_bytes = readFile(m_target);
    m_modified = QFileInfo(m_target).lastModified();
    m_beside = filesIn(elsewhere);
    EXPECT_TRUE(QFile::link(m_target, path)) << path.toStdString();
}

LinkedOutput::~LinkedOutput()
{
    if (QFileInfo(m_path).isSymLink())
        QFile::remove(m_path);
    // The moved file goes back only when nothing stands at the path.
    if (m_moved && !QFileInfo::exists(m_path))
        QFile::rename(m_target, m_path);
}

void LinkedOutput::expectUntouched() const
{
    EXPECT_TRUE(QFileInfo(m_path).isSymLink()) << m_path.toStdString();
    EXPECT_EQ(QFileInfo(m_path).symLinkTarget(), QFileInfo(m_target).absoluteFilePath());
    EXPECT_EQ(readFile(m_target), m_bytes);
    EXPECT_EQ(QFileInfo(m_target).lastModified(), m_modified);
    EXPECT_EQ(filesIn(QFileInfo(m_target).absolutePath()), m_beside);
}

void LinkedOutput::expectRefusedOnce(const QStringList& said) const
{
    // ASSERT ends the check at once, so first() below is never reached on an empty list.
    ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(said.first().contains(platform::linkRefusalText(m_path)))
        << said.first().toStdString() << "\nlacks: " << platform::linkRefusalText(m_path).toStdString();
    expectUntouched();
}

} // namespace testsupport
