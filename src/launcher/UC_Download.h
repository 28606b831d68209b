#pragma once
// The download control of the splash window: a progress bar that follows one download of a setup, the wait until
// the download has ended (bounded: no data for a while, or an error status, ends it as failed) and the check of
// the downloaded file against the SHA-256 the signed update record names.
#include <QByteArray>
#include <QString>
#include <QWidget>

class QProgressBar;

class UC_Download : public QWidget {
    Q_OBJECT
public:
    // How long a transfer may go without data before it counts as failed.
    static constexpr int kDefaultStallMsecs = 30000;

    explicit UC_Download(QWidget* parent = nullptr);

    // Downloads `url` into the file `filePath` and returns when the transfer has ended. The file is put in place
    // only when every byte arrived and their SHA-256 equals `expectedSha256`; otherwise nothing of the download is
    // left there and UC_blnErr is set.
    void Download(const QString& url, const QString& filePath, const QByteArray& expectedSha256);

    // Sets the stall limit (tests use short ones).
    void setStallMsecs(int msecs) { m_stallMsecs = msecs; }

    // Transfer state: 0 idle, 1 data arriving, 2 complete.
    int transferState() const { return m_state; }

    QProgressBar* ProgressBar1 = nullptr;
    // Set when a transfer failed; never reset (one download per run).
    bool UC_blnErr = false;

private:
    int m_state = 0;
    int m_stallMsecs = kDefaultStallMsecs;
};

// The SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray FileSha256(const QString& path);
