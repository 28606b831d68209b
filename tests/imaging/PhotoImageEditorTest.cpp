// The editor's frame: undo and redo, the dialog operations, the close questions and the error box.
#include "imaging/PhotoImageEditor.h"

#include "EditorFixtures.h"
#include "../photolist/ImageFixtures.h"
#include "common/XmlHelpers.h"

namespace imaging_PhotoImageEditorTest {

using namespace imaging_test;

// The question FileSave asks before it writes and closes.
const QString kSaveQuestion = QStringLiteral("更新して閉じてもよろしいですか？");
// The question CloseCommand asks when the image has been edited, with Yes, No and Cancel.
const QString kCloseQuestion = QStringLiteral("イメージが編集されています。更新してもよろしいですか？");

class Undo : public EditorTest {
protected:
    // Each Undo test opens a 10 x 10 pattern, so a drawn line always changes some pixels.
    void SetUp() override { open(patternImage(10, 10)); }

    // A red line across row 1.
    void drawLine()
    {
        // The line tool is chosen first; the drag from (1, 1) to (8, 1) then draws the line.
        editor.ShapeLine();
        drag({1, 1}, {8, 1});
    }
};

TEST_F(Undo, AfterAChangeOnlyUndoIsOffered)
{
    EXPECT_FALSE(editor.undoEnabled());
    EXPECT_FALSE(editor.redoEnabled());
    EXPECT_FALSE(editor.EditedFlag());
    drawLine();
    EXPECT_TRUE(editor.undoEnabled());
    EXPECT_FALSE(editor.redoEnabled());
    EXPECT_TRUE(editor.EditedFlag());
}

TEST_F(Undo, UndoThenRedoGivesTheEditedPixelsBack)
{
    const QImage original = editor.image();
    drawLine();
    // copy() gives the expected image pixels of its own, so later changes to the editor cannot
    // alter it.
    const QImage edited = editor.image().copy();
    ASSERT_NE(edited, original);
    editor.EditUndo();
    EXPECT_EQ(editor.image(), original);
    EXPECT_FALSE(editor.undoEnabled()); // two undos in a row are impossible
    EXPECT_TRUE(editor.redoEnabled());
    editor.EditRedo();
    EXPECT_EQ(editor.image(), edited);
    EXPECT_TRUE(editor.undoEnabled());
    EXPECT_FALSE(editor.redoEnabled());
    // Redo restores EditedFlag along with the pixels.
    EXPECT_TRUE(editor.EditedFlag());
}

TEST_F(Undo, AChangeAfterAnUndoDropsTheRedo)
{
    const QImage original = editor.image();
    drawLine();
    editor.EditUndo();
    editor.ShapeBox();
    drag({2, 4}, {6, 8});
    EXPECT_TRUE(editor.undoEnabled());
    // A new edit after an undo removes the redo.
    EXPECT_FALSE(editor.redoEnabled());
    editor.EditUndo();
    EXPECT_EQ(editor.image(), original); // the state before the box, not the line
}

// A backup shares the image's pixels; the drawing that follows copies them, and the backup keeps the old ones.
TEST_F(Undo, BackupSharesAndDrawingLeavesTheBufferAlone)
{
    // The key identifies the pixel data; a backup with the same key shows it was taken without
    // copying.
    const qint64 key = editor.image().cacheKey();
    const QImage original = editor.image().copy();
    dialogs.rotations << 90.0;
    editor.ImageRotate();
    EXPECT_EQ(editor.undoBuffer(0).cacheKey(), key);
    const QImage rotated = editor.image().copy();
    drawLine();
    // After the line, slot 0 still holds the image from before the rotation and slot 1 the rotated
    // one, so the drawing wrote to its own copy and left the backup alone.
    EXPECT_EQ(editor.undoBuffer(0), original);
    EXPECT_EQ(editor.undoBuffer(1), rotated);
    editor.EditUndo();
    EXPECT_EQ(editor.image(), rotated);
}

TEST_F(Undo, FailedUndoKeepsTheEditorOpenWithItsEdits)
{
    // Nothing has been backed up yet: the undo has no state to return to.
    const QImage before = editor.image();
    // With nothing backed up, the undo shows the failure message and does nothing else.
    editor.EditUndo();
    EXPECT_FALSE(editor.isEnded());
    EXPECT_EQ(editor.image(), before);
    EXPECT_FALSE(editor.undoEnabled());
    EXPECT_FALSE(editor.redoEnabled());
    ASSERT_FALSE(seam.messages().isEmpty());
    EXPECT_EQ(seam.messages().last().text, QStringLiteral("元に戻す処理に失敗しました。処理を中断します。"));
    EXPECT_EQ(seam.messages().last().title, QStringLiteral("ﾒｯｾｰｼﾞ"));

    // The failed undo leaves later editing intact: a drawn line can still be undone and redone.
    drawLine();
    const QImage edited = editor.image();
    seam.clear();
    editor.EditUndo();
    editor.EditRedo();
    EXPECT_EQ(editor.image(), edited);
}

// command runs twice on one editor: first with nothing scripted, which the dialog treats as a
// cancel, then after answer has queued a value; after is the image size expected once the value is
// accepted.
struct DialogCase {
    const char* name;
    void (PhotoImageEditor::*command)();
    void (*answer)(ScriptedDialogs&);
    QSize after;
};

class DialogOperations : public EditorTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogOperations, CancelLeavesEverythingAndOkCanBeUndone)
{
    const DialogCase& c = GetParam();
    open(patternImage(10, 6), {100, 100});
    const QImage original = editor.image();
    const qint64 key = original.cacheKey();

    // Cancelled: no change to the image, the buffers, the undo state or EditedFlag.
    (editor.*c.command)();
    // asked counts the dialogs opened, the cancelled one included.
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(editor.image().cacheKey(), key);
    // A cancelled dialog takes no backup: both buffers stay null and the index stays at 0.
    EXPECT_TRUE(editor.undoBuffer(0).isNull());
    EXPECT_TRUE(editor.undoBuffer(1).isNull());
    EXPECT_EQ(editor.UndoBufferIndex(), 0);
    EXPECT_FALSE(editor.undoEnabled());
    EXPECT_FALSE(editor.EditedFlag());
    EXPECT_TRUE(seam.messages().isEmpty());

    // OK: the image changes, and undo returns the image from before the dialog.
    c.answer(dialogs);
    (editor.*c.command)();
    EXPECT_EQ(editor.image().size(), c.after);
    EXPECT_NE(editor.image(), original);
    EXPECT_TRUE(editor.EditedFlag());
    EXPECT_TRUE(editor.undoEnabled());
    editor.EditUndo();
    // Undo returns past the cancelled attempt to the image as opened.
    EXPECT_EQ(editor.image(), original);
}

// Turning 10 x 6 by 90 degrees gives 6 x 10; brightness and contrast keep the size and change only
// the pixels.
INSTANTIATE_TEST_SUITE_P(
    PhotoImageEditor, DialogOperations,
    ::testing::Values(
        DialogCase{"Rotate", &PhotoImageEditor::ImageRotate, [](ScriptedDialogs& d) { d.rotations << 90.0; }, {6, 10}},
        DialogCase{"Resize", &PhotoImageEditor::ImageResize,
                   [](ScriptedDialogs& d) { d.sizes << QSize(20, 12); }, {20, 12}},
        DialogCase{"BrightnessContrast", &PhotoImageEditor::ImageSetLight,
                   [](ScriptedDialogs& d) { d.lights << BrightnessContrast{30, 20}; }, {10, 6}}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, ResizeDialogIsPresetToTheImageSize)
{
    open(patternImage(10, 6), {100, 100});
    editor.ImageResize();
    // The resize dialog opens once, preset to the current 10 x 6.
    EXPECT_EQ(dialogs.resizePresets, QList<QSize>{QSize(10, 6)});
}

// ---- Closing --------------------------------------------------------------------------------------------------

class Closing : public EditorTest {
protected:
    QString file;
    QByteArray before;

    // Every closing test starts from a rotated, edited image and from the file's bytes read before
    // the edit, so a write shows as changed bytes.
    void SetUp() override
    {
        open(patternImage(10, 10));
        file = editor.PhotoFullPath();
        before = testsupport::readFile(file);
        dialogs.rotations << 90.0;
        editor.ImageRotate();
        ASSERT_TRUE(editor.EditedFlag());
    }
};

TEST_F(Closing, NoToSaveAndCloseKeepsTheEditorWithItsEdits)
{
    // The scripted answer is returned to the next question.
    seam.answer(MsgResult::No);
    editor.FileSave();
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, kSaveQuestion);
    EXPECT_EQ(seam.messages()[0].title, QStringLiteral("ﾒｯｾｰｼﾞ"));
    EXPECT_EQ(seam.messages()[0].style, MB::YesNo | MB::Question);
    EXPECT_FALSE(editor.isEnded());
    EXPECT_TRUE(editor.EditedFlag());
    EXPECT_TRUE(editor.undoEnabled());
    // After No the file on disk is untouched.
    EXPECT_EQ(testsupport::readFile(file), before);
}

TEST_F(Closing, YesToSaveAndCloseWritesAndCloses)
{
    seam.answer(MsgResult::Yes);
    editor.FileSave();
    EXPECT_TRUE(editor.isEnded());
    EXPECT_FALSE(editor.Canceled());
    EXPECT_FALSE(editor.EditedFlag());
    // The file now holds the turned pattern, and the write clears EditedFlag.
    EXPECT_EQ(QImage(file), patternImage(10, 10).transformed(QTransform().rotate(90)));
}

// ended is both CloseCommand's return and isEnded; canceled is Canceled; fileChanged says whether
// the bytes on disk differ from before.
struct CloseCase {
    const char* name;
    MsgResult answer;
    bool ended;
    bool canceled;
    bool fileChanged;
};

class CloseAnswers : public Closing, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseAnswers, CloseWithEditsAsks)
{
    const CloseCase& c = GetParam();
    seam.answer(c.answer);
    EXPECT_EQ(editor.CloseCommand(), c.ended);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, kCloseQuestion);
    EXPECT_EQ(seam.messages()[0].style, MB::YesNoCancel | MB::Question);
    EXPECT_EQ(editor.isEnded(), c.ended);
    EXPECT_EQ(editor.Canceled(), c.canceled);
    EXPECT_EQ(testsupport::readFile(file) != before, c.fileChanged);
    if (!c.ended)
        EXPECT_TRUE(editor.EditedFlag());
}

// No closes without saving and counts as cancelled; Cancel keeps the editor open and also counts
// as cancelled; Yes saves, closes and does not count as cancelled.
INSTANTIATE_TEST_SUITE_P(PhotoImageEditor, CloseAnswers,
                         ::testing::Values(CloseCase{"No", MsgResult::No, true, true, false},
                                           CloseCase{"Cancel", MsgResult::Cancel, false, true, false},
                                           CloseCase{"Yes", MsgResult::Yes, true, false, true}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, CloseWithoutEditsAsksNothing)
{
    open(patternImage(4, 4));
    // Without edits the close ends at once, asks nothing, counts as cancelled and releases the
    // image.
    EXPECT_TRUE(editor.CloseCommand());
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_TRUE(editor.Canceled());
    EXPECT_TRUE(editor.image().isNull());
}

// ---- The error box --------------------------------------------------------------------------------------------

TEST(ErrorBoxTest, Texts)
{
    // Character 13 joins the lines of the box text.
    const QChar cr(13);
    struct Case {
        const char* procedure;
        const char* added;
        QString expected;
    } cases[] = {
        {"GI_SavePict", "上書き保存できません、処理を中断します。",
         QStringLiteral("ｼｽﾃﾑｴﾗｰ!!  [GI_SavePict]") + cr + QStringLiteral("ｴﾗｰ番号：70") + cr
             + QStringLiteral("書き込みできません。") + cr + cr
             + QStringLiteral("「上書き保存できません、処理を中断します。」")},
        {"MouseUp_Shape", "中断",
         QStringLiteral("ｼｽﾃﾑｴﾗｰ!!  [MouseUp_Shape]") + cr + QStringLiteral("ｴﾗｰ番号：70") + cr
             + QStringLiteral("書き込みできません。") + cr + cr + QStringLiteral("「処理を中断します」")},
        {"GI_LoadInf", "",
         QStringLiteral("ｼｽﾃﾑｴﾗｰ!!  [GI_LoadInf]") + cr + QStringLiteral("ｴﾗｰ番号：70") + cr
             + QStringLiteral("書き込みできません。")},
    };
    // The text is the procedure in brackets, the number, the description, then a blank line and
    // the added text in corner quotes; "中断" alone is widened to a full sentence, and an empty
    // addition drops the blank line and the quotes.
    for (const Case& c : cases)
        EXPECT_EQ(PhotoImageEditor::ErrorBoxText(QString::fromUtf8(c.procedure), 70,
                                                 QStringLiteral("書き込みできません。"), QString::fromUtf8(c.added)),
                  c.expected);
}

} // namespace imaging_PhotoImageEditorTest
using namespace imaging_PhotoImageEditorTest;

// ---- What the editor refuses before the user edits ------------------------------------------------------------

namespace imaging_PhotoImageEditorTest {

// A GIF of one pixel: a format Qt reads but cannot write.
QByteArray gifBytes()
{
    // The code size and the data's length end their escapes: "\x02D" would be one byte.
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
                      "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                      "D\x01\x00;",
                      43);
}

// A packet with a Title in the kPhotoInfoNamespace namespace; once it is set on a file,
// HasBoardPhotoInfo recognises it, as checked below.
QString boardPacket()
{
    return QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                          "<rdf:Description rdf:about=\"\" xmlns:photo=\"%1\"><photo:Title>題</photo:Title>"
                          "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>")
        .arg(kPhotoInfoNamespace);
}

} // namespace imaging_PhotoImageEditorTest
using namespace imaging_PhotoImageEditorTest;

// A picture Qt reads but cannot write opens only to be looked at, said at once: nothing can change it, and the
// close asks nothing and leaves the file as it was.
TEST_F(EditorTest, AFormatThatCannotBeWrittenOpensOnlyToBeShown)
{
    const QString file = path("board.gif");
    testsupport::writeFile(file, gifBytes());
    editor.setViewSize(QSize(10, 10));
    // Opening the file loads the image and at once shows one message, the unwritable-format text.
    editor.setPhotoFullPath(file);
    ASSERT_FALSE(editor.image().isNull());
    EXPECT_TRUE(editor.ReadOnly());
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, PhotoImageEditor::UnwritableFormatText("gif"));
    EXPECT_TRUE(seam.messages()[0].text.contains("GIF"));
    const QImage shown = editor.image();
    dialogs.rotations << 90.0;
    // Each edit below, by dialog, by tool or by trim, leaves the image as it was shown.
    editor.ImageRotate();
    editor.ShapeLine();
    drag({1, 1}, {5, 1});
    editor.SelectAll();
    editor.ImageTrim();
    EXPECT_EQ(editor.image(), shown);
    EXPECT_FALSE(editor.EditedFlag());
    EXPECT_EQ(dialogs.asked, 0) << "no dialog of a change is opened";
    // FileSave neither ends the editor nor asks anything, since the count of messages stays at
    // one.
    editor.FileSave();
    EXPECT_FALSE(editor.isEnded());
    EXPECT_EQ(seam.messages().size(), 1);
    // The close asks nothing and counts as cancelled, and the file keeps its bytes.
    EXPECT_TRUE(editor.CloseCommand());
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_TRUE(editor.Canceled());
    EXPECT_EQ(testsupport::readFile(file), gifBytes());

    // A format that can be written is edited as ever.
    open(patternImage(4, 4));
    // A new open clears the read-only state.
    EXPECT_FALSE(editor.ReadOnly());
}

// A photo carrying a blackboard record asks once before it is edited: No shows it only, Yes edits it.
TEST_F(EditorTest, APhotoWithABlackboardRecordAsksOnceBeforeItIsEdited)
{
    const QString file = path("board.jpg");
    // saveImage and then setXmpPacket give a JPEG carrying the record; its bytes are kept to show
    // that nothing is written to it.
    saveImage(file, patternImage(8, 8), "jpeg");
    fixtures::setXmpPacket(file, boardPacket());
    ASSERT_TRUE(HasBoardPhotoInfo(file));
    const QByteArray before = testsupport::readFile(file);

    // No is queued before the path is set, because the question is asked while the file opens.
    seam.answer(MsgResult::No);
    editor.setViewSize(QSize(10, 10));
    editor.setPhotoFullPath(file);
    ASSERT_EQ(seam.messages().size(), 1);
    EXPECT_EQ(seam.messages()[0].text, PhotoImageEditor::kBoardRecordQuestion);
    EXPECT_EQ(seam.messages()[0].style, MB::YesNo | MB::Question | MB::DefaultButton2);
    // After No the editor is read-only: the rotation is ignored and the close writes nothing.
    EXPECT_TRUE(editor.ReadOnly());
    dialogs.rotations << 90.0;
    editor.ImageRotate();
    EXPECT_FALSE(editor.EditedFlag());
    EXPECT_TRUE(editor.CloseCommand());
    EXPECT_EQ(testsupport::readFile(file), before);

    // The second editor shares the dialogs; the 90 degrees queued above was not taken by the
    // read-only editor, so the ImageRotate below uses it.
    PhotoImageEditor again{&dialogs};
    seam.clear();
    seam.answer(MsgResult::Yes);
    again.setViewSize(QSize(10, 10));
    again.setPhotoFullPath(file);
    EXPECT_EQ(seam.messages().size(), 1);
    EXPECT_FALSE(again.ReadOnly());
    again.ImageRotate();
    EXPECT_TRUE(again.EditedFlag());
    // Editing after Yes asks no further question.
    EXPECT_EQ(seam.messages().size(), 1) << "asked once";

    // A photo without the record asks nothing.
    seam.clear();
    // This photo is written without the record, so opening it asks nothing and leaves it editable.
    open(patternImage(4, 4), QSize(10, 10), "jpeg", "plain");
    EXPECT_TRUE(seam.messages().isEmpty());
    EXPECT_FALSE(editor.ReadOnly());
}
