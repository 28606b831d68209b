#pragma once
// The photo authenticity test: an outside component that tells whether a photo file is the one the camera wrote
// (image and shooting time untouched). This program ships no implementation; an installation that has one
// registers a factory for it at start-up. The data check creates one instance per photo.
#include <QString>

#include <functional>
#include <memory>

namespace platform {

class PhotoAuthenticity {
public:
    virtual ~PhotoAuthenticity() = default;
    // Tests the photo file at `path` (a native path). The answer is "code:detail": "1" the photo is authentic, "0"
    // image and shooting time are not, "-1" the image is not, "-2" the shooting time is not; other codes
    // (negative numbers) tell why no verdict was reached. Throws std::exception when the test itself fails.
    virtual QString Check(const QString& path) = 0;
};

using PhotoAuthenticityFactory = std::function<std::unique_ptr<PhotoAuthenticity>()>;

// Registers the factory of the installed component (an empty one removes it).
void setPhotoAuthenticityFactory(PhotoAuthenticityFactory factory);
// A component is installed.
bool photoAuthenticityAvailable();
// A new instance of the installed component; nullptr when none is installed or it cannot be created.
std::unique_ptr<PhotoAuthenticity> createPhotoAuthenticity();

} // namespace platform
