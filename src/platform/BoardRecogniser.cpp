/*
 * Chooses the blackboard recogniser in use: a process-wide slot holds the installed one, and
 * boardRecogniser otherwise returns a function-local StandInBoardRecogniser whose two calls ignore
 * their arguments and return 1. RecogniserData moves its first value in and out of its byte block
 * byte by byte.
 */
#include "platform/BoardRecogniser.h"

#include <cstring>

namespace platform {

namespace {

constexpr qint16 kStandInFailure = 1;

std::shared_ptr<BoardRecogniser>& installedRecogniser()
{
    static std::shared_ptr<BoardRecogniser> recogniser;
    return recogniser;
}

} // namespace

void RecogniserData::setFirstValue(qint32 value)
{
    // memcpy rather than a cast keeps this free of alignment and aliasing rules. The value fills
    // the first four bytes of record 0, in the host's byte order.
    std::memcpy(bytes.data(), &value, sizeof value);
}

qint32 RecogniserData::firstValue() const
{
    qint32 value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

BoardRecogniser::~BoardRecogniser() = default;

qint16 StandInBoardRecogniser::Init_Cluster(const QString& dataFolder, RecogniserData& data)
{
    Q_UNUSED(dataFolder);
    Q_UNUSED(data);
    return kStandInFailure;
}

qint16 StandInBoardRecogniser::Board_QueryImage(const QString& imageFile, const QString& bitmapFile,
                                                RecogniserData& data)
{
    Q_UNUSED(imageFile);
    Q_UNUSED(bitmapFile);
    Q_UNUSED(data);
    return kStandInFailure;
}

BoardRecogniser& boardRecogniser()
{
    static StandInBoardRecogniser standIn;
    // The reference points at the object the slot's shared_ptr owns. setBoardRecogniser(nullptr)
    // empties the slot, and later calls return the function-local object again.
    if (installedRecogniser())
        return *installedRecogniser();
    return standIn;
}

void setBoardRecogniser(std::shared_ptr<BoardRecogniser> recogniser)
{
    installedRecogniser() = std::move(recogniser);
}

} // namespace platform
