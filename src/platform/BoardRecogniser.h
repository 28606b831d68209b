#pragma once
// The blackboard recogniser: an outside library that finds the blackboard in a site photo and writes it out as a
// bitmap. No recogniser exists for this platform, so the one in use is a stand-in that fails every call with code 1
// and writes nothing, unless another was installed (setBoardRecogniser; the tests install fakes there).
#include <QString>

#include <array>
#include <memory>

namespace platform {

// The recogniser's working block: 19 records of 404 bytes, owned by the program for the whole run and handed to
// every call. Its content is the recogniser's own.
struct RecogniserData {
    static constexpr int kRecords = 19;
    static constexpr int kRecordSize = 404;
    std::array<char, kRecords * kRecordSize> bytes{};

    // Sets the first 32-bit value of record 0 (what the program does before initialising the recogniser).
    void setFirstValue(qint32 value);
    qint32 firstValue() const;
};

class BoardRecogniser {
public:
    virtual ~BoardRecogniser();
    // Loads the recogniser's data from `dataFolder` into `data`: 0 on success, otherwise the recogniser's error code.
    virtual qint16 Init_Cluster(const QString& dataFolder, RecogniserData& data) = 0;
    // Finds the blackboard in `imageFile` and writes it to `bitmapFile`: 0 on success (a photo without blackboard
    // may still write nothing), otherwise the recogniser's error code.
    virtual qint16 Board_QueryImage(const QString& imageFile, const QString& bitmapFile, RecogniserData& data) = 0;
};

// Fails every call with code 1 and writes nothing.
class StandInBoardRecogniser : public BoardRecogniser {
public:
    qint16 Init_Cluster(const QString& dataFolder, RecogniserData& data) override;
    qint16 Board_QueryImage(const QString& imageFile, const QString& bitmapFile, RecogniserData& data) override;
};

// The recogniser in use.
BoardRecogniser& boardRecogniser();
// Installs `recogniser` for this process; nullptr goes back to the stand-in.
void setBoardRecogniser(std::shared_ptr<BoardRecogniser> recogniser);

} // namespace platform
