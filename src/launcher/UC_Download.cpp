/*
 * Drives one download into a file through HttpTransfer with only the stall limit set, mirrors its
 * progress in a 0–100 bar, and checks the finished file's SHA-256 with libsodium, removing the
 * file when it does not match. Download sets m_state to 1 while progress arrives, 2 once the
 * transfer has ended, and 0 before it returns. The wait cursor it pushes is popped on its single
 * exit.
 */
#include "launcher/UC_Download.h"

#include "launcher/HttpTransfer.h"
#include "platform/OutsideFile.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

#include <sodium.h>

#include <limits>

UC_Download::UC_Download(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UC_Download"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ProgressBar1);
}

void UC_Download::Download(const QString& url, const QString& filePath, const QByteArray& expectedSha256)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProgressBar1->setValue(0);
    HttpTransfer transfer;
    connect(&transfer, &HttpTransfer::progress, this, [this](qint64 received, qint64 expected) {
        m_state = 1;
        // An unknown size shows nothing until the end.
        ProgressBar1->setValue(expected > 0 ? int(qMin<qint64>(received * 100 / expected, 100)) : 0);
    });
    HttpTransfer::Limits limits;
    // No total time or size limit is set, so only a gap without data ends a slow transfer.
    limits.stallMsecs = m_stallMsecs;
    const HttpTransfer::Outcome outcome = transfer.fetchToFile(QUrl(url), limits, filePath);
    m_state = 2;
    if (outcome != HttpTransfer::Outcome::Done) {
        UC_blnErr = true;
    } else if (expectedSha256.isEmpty() || FileSha256(filePath) != expectedSha256) {
        // Not the setup the record was signed for: it is never opened.
        QFile::remove(filePath);
        UC_blnErr = true;
    }
    QApplication::restoreOverrideCursor();
    m_state = 0;
}

QByteArray FileSha256(const QString& path)
{
    QFile file;
    // An empty digest from a failed open or a failed sodium_init never equals the non-empty
    // expected one, so such a file is removed too.
    if (!platform::openOutsideFile(path, file, nullptr, platform::OutsideFileLimits{std::numeric_limits<qint64>::max()})
        || sodium_init() < 0)
        return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    while (!file.atEnd()) {
        // Read in 64 KiB chunks, so a large setup is never held whole in memory.
        const QByteArray chunk = file.read(1 << 16);
        // An empty chunk without an error just goes round the loop again until atEnd.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return {};
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()),
                                  static_cast<unsigned long long>(chunk.size()));
    }
    // The raw 32-byte digest, not hex text, so it is compared byte for byte with the record's
    // value.
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}
