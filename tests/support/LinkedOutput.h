#pragma once
// A file the program is about to write, made a symbolic link to a file elsewhere: the file that stood there (moved
// aside for the time of the test) or a few bytes of the test's own. The write must be refused: what the link leads
// to keeps its bytes and its time, the link stays a link, nothing new appears beside what it leads to, and the
// refusal is said once, with the link refusal naming the file.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace testsupport {

class LinkedOutput {
public:
    // Makes `path` a link to a file in the folder `elsewhere` (made when missing).
    LinkedOutput(const QString& path, const QString& elsewhere);
    // Removes the link and puts a file that stood at `path` back.
    ~LinkedOutput();
    LinkedOutput(const LinkedOutput&) = delete;
    LinkedOutput& operator=(const LinkedOutput&) = delete;

    const QString& path() const { return m_path; }
    // What the link leads to, and the link itself, are as they were made.
    void expectUntouched() const;
    // `said` (the messages shown, or the reasons a writer gave its caller) is one text holding the link refusal
    // that names the file; and expectUntouched().
    void expectRefusedOnce(const QStringList& said) const;

private:
    QString m_path;
    QString m_target;
    bool m_moved = false;
    QByteArray m_bytes;
    QDateTime m_modified;
    QStringList m_beside;
};

} // namespace testsupport
