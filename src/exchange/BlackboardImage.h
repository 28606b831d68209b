#pragma once
// What the blackboard window (fBoard, "黒板検索") does, without a screen: for one photo, where its blackboard image
// lies, the search again, the deletion with its question, and how the image is fitted into the window's view.
#include <QRect>
#include <QSize>
#include <QString>

class BlackboardImage {
public:
    // The photo file searched (`iPath`), the album's photo folder (`DPath`, "Photo" with or without a trailing
    // separator) and the photo key (`PKey`), as the opener gives them.
    QString iPath;
    QString DPath;
    QString PKey;

    // The album's blackboard folder ("Board" beside the photo folder); "" while DPath is empty.
    QString boardFolder() const;
    // The photo's blackboard image as it lies on disk (found whatever its case); "" when there is none.
    QString imageFile() const;

    // What the window shows when it opens: the image file, "" for an empty view.
    QString initialImage() const { return imageFile(); }

    enum class QueryOutcome {
        Failed,         // the recogniser gave an error code (logged; nothing shown, the view keeps its image)
        NothingWritten, // it succeeded without writing an image
        Found,          // the image was written: show it, then SearchDoneMessage
    };
    // "黒板検索": searches the photo file again into the blackboard folder (created when missing).
    QueryOutcome Query() const;
    // After a successful search: "黒板画像の検索が完了しました" titled "黒板検索確認".
    static void SearchDoneMessage();

    // "黒板削除": without an image "黒板画像はありません" and false; otherwise the question "黒板画像を削除しますか？"
    // (title "黒板削除確認"): No gives false, Yes deletes the file and gives true (the view is emptied).
    bool Delete() const;

    // Before a file is shown: false after "イメージファイル " + the trimmed path + " がありません" when it does not exist.
    static bool CheckImageFile(const QString& path);

    // Where an image of `image` pixels is drawn in a view of `view` pixels: from the top-left corner, scaled by the
    // smaller of the two ratios so that its shape is kept and it fits. Empty for an empty image or view.
    static QRect FitRect(const QSize& view, const QSize& image);
};
