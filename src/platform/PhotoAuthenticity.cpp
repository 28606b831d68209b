/*
 * Keeps the registered factory in a function-local static; photoAuthenticityAvailable and
 * createPhotoAuthenticity both read it, and creating with none registered gives nullptr.
 */
#include "platform/PhotoAuthenticity.h"

namespace platform {

namespace {

PhotoAuthenticityFactory& factory()
{
    static PhotoAuthenticityFactory f;
    return f;
}

} // namespace

void setPhotoAuthenticityFactory(PhotoAuthenticityFactory f)
{
    factory() = std::move(f);
}

bool photoAuthenticityAvailable()
{
    return bool(factory());
}

std::unique_ptr<PhotoAuthenticity> createPhotoAuthenticity()
{
    return factory() ? factory()() : nullptr;
}

} // namespace platform
