#pragma once
// The blackboard search: the recogniser (platform/BoardRecogniser.h) is initialised once at start-up and then
// searches every photo taken in from a file while the search is on, writing the blackboard it finds as a bitmap into
// the album's folder "Board" (beside the photo folder), named after the photo key with ".BMP". Failures of the
// recogniser are never shown: they become lines of the trace log. The module state lives for the whole run.
#include <QString>

class Photo;

namespace platform {
struct RecogniserData;
}

// B_Init_Cluster: switches the search off, marks the recogniser data uninitialised and initialises the recogniser
// with the folder "bdata" of the program folder. True when it is ready; a failure writes the trace-log line
// "Init_Clusterに失敗しました-" + the code. The result is kept (BoardClusterLoaded).
bool B_Init_Cluster();
// The result of the last B_Init_Cluster: while it is false the searches are not offered ("黒板自動取得" and the
// photo information's "黒板検索" are disabled) and the intake's search does not run.
bool BoardClusterLoaded();

// Whether the search runs for the photos taken in: off from B_Init_Cluster until the main window applies its
// setting ("黒板自動取得", the intake's GetBoard), which it then follows.
bool BoardSearchEnabled();
void setBoardSearchEnabled(bool on);

// The recogniser data handed to every search.
platform::RecogniserData& BoardRecogniserData();

// The bitmap name of a photo key: the key followed by ".BMP".
QString BoardBitmapName(const QString& photoKey);

// Searches the blackboard of `imageFile` into the folder `boardFolder` (created when missing) as the photo key's
// bitmap, with the hourglass pointer, whatever BoardSearchEnabled says. Gives the recogniser's code (0: success); any
// other code was written to the trace log as "黒板検索に失敗しました-" + the code.
qint16 QueryBoardImage(const QString& imageFile, const QString& boardFolder, const QString& photoKey);

// B_QueryImage: the search for a photo just taken in (`imageFile` the file it was taken from, `photoFolder` the
// album's photo folder) while BoardSearchEnabled and the recogniser is ready (BoardClusterLoaded); nothing otherwise
// (no folder, no log line). The intake goes on whatever it gives.
void B_QueryImage(const QString& photoKey, const QString& imageFile, const QString& photoFolder);

// ConvBoardFName: the path of the photo's blackboard image: the photo file's folder replaced by "Board" beside it,
// the name "P" + the key from its second character + ".BMP". An existing image is found whatever its case (its
// path as it lies on disk is given then). "" after the error message for a photo without a file name.
QString ConvBoardFName(const Photo& photo);
