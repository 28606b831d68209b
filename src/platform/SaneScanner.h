#pragma once
// The scanner and camera interface over SANE. Every call opens the SANE library, does its work and closes it again,
// one call at a time in the whole process (SANE is not reentrant); the devices are those of the SANE configuration
// (SANE_CONFIG_DIR, else the system's).
#include "platform/ImageScanner.h"

#include <QHash>

namespace platform {

class SaneScanner : public ImageScanner {
public:
    // `options`: device options set by name before every acquisition ("source" → "Automatic Document Feeder" ...);
    // an option the device lacks or refuses is left as the device has it.
    explicit SaneScanner(QHash<QString, QString> options = {});

    QList<ScannerDevice> devices() override;
    bool acquire(const QString& name, const std::function<bool(const QImage& page)>& page, QString* error) override;

private:
    QHash<QString, QString> m_options;
};

} // namespace platform
