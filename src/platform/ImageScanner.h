#pragma once
// The scanner and camera interface of the platform: the devices there are and the acquisition of pages from one of
// them. The photo intake takes each acquired page in as a new photo. The program's implementation is SANE
// (SaneScanner.h); tests may hand in their own.
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace platform {

// One device as the interface names it.
struct ScannerDevice {
    QString name;   // the name a device is opened by (stored as the chosen source)
    QString vendor;
    QString model;
    QString type;
    // What a chooser shows: vendor, model and type, then the name in brackets.
    QString label() const;
};

class ImageScanner {
public:
    virtual ~ImageScanner() = default;

    // The devices there now. It may take a while (the drivers look for their devices); empty when there are none or
    // the interface cannot be used.
    virtual QList<ScannerDevice> devices() = 0;

    // Acquires pages from the device `name`, handing each finished page to `page` in order; `page` answers false to
    // stop after it. A document feeder gives pages until it is empty, any other source one page. False (with the
    // reason in `error`) when the device cannot be opened or a page fails; pages handed over before stay handed over.
    virtual bool acquire(const QString& name, const std::function<bool(const QImage& page)>& page, QString* error) = 0;
};

} // namespace platform
