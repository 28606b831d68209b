/*
 * The photo editor's window: a dialog that stacks a menu bar, a toolbar, the PhotoImageView and a
 * status bar, and passes itself to its PhotoImageEditor as that editor's dialogs. Menu items and
 * toolbar buttons share one QAction per key, and each calls an editor command. The editor's
 * signals come back to refresh the status bar, enable or disable the commands and close the
 * dialog. The view's size flows into the editor whenever the view is resized and before a file is
 * loaded, so the photo is fitted to the current area.
 */
#include "imaging/PhotoImageUI.h"

#include "ui/FormHelpers.h"
#include "imaging/BrightnessContrastDialog.h"
#include "imaging/PhotoImageView.h"
#include "imaging/ResizeImageDialog.h"
#include "imaging/RotateImageDialog.h"
#include "imaging/ShapeSettingsDialog.h"
#include "imaging/TextSettingsDialog.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The toolbar's buttons, in their order.
const QStringList kToolbarKeys = {
    QStringLiteral("FileSave"),    QStringLiteral("EditCopy"),     QStringLiteral("EditPaste"),
    QStringLiteral("EditUndo"),    QStringLiteral("EditRedo"),     QStringLiteral("ImageRotate"),
    QStringLiteral("ImageResize"), QStringLiteral("ImageSetLight"), QStringLiteral("ImageTrim"),
    QStringLiteral("ShapeLine"),   QStringLiteral("ShapeBox"),     QStringLiteral("ShapeEllipse"),
    QStringLiteral("ShapeLabel"),  QStringLiteral("ZoomIn"),       QStringLiteral("ZoomOut"),
    QStringLiteral("ZoomOff")};

// A button's short caption and its icon from the desktop's theme, where it has one.
struct ButtonLook {
    // The key under which buildMenusAndToolbar stored the action in m_actions; the look is matched
    // by it, not by position.
    const char* key;
    const char* caption;
    const char* themeIcon;
};
// Each key here must already be in m_actions when the loop in buildMenusAndToolbar runs, because
// the action it finds is used without a check.
const ButtonLook kButtonLooks[] = {
    {"FileSave", "更新", "document-save"},         {"EditCopy", "コピー", "edit-copy"},
    {"EditPaste", "貼り付け", "edit-paste"},       {"EditUndo", "元に戻す", "edit-undo"},
    {"EditRedo", "やり直し", "edit-redo"},         {"ImageRotate", "回転", "object-rotate-right"},
    {"ImageResize", "サイズ", "transform-scale"},  {"ImageSetLight", "明るさ", "color-management"},
    {"ImageTrim", "トリミング", "transform-crop"}, {"ShapeLine", "直線", "draw-line"},
    {"ShapeBox", "四角形", "draw-rectangle"},       {"ShapeEllipse", "楕円", "draw-ellipse"},
    {"ShapeLabel", "文字", "draw-text"},           {"ZoomIn", "拡大", "zoom-in"},
    {"ZoomOut", "縮小", "zoom-out"},               {"ZoomOff", "全体", "zoom-fit-best"},
};

} // namespace

// Passing `this` makes the window the editor's EditorDialogs, so the ask methods at the end of
// this file answer the editor's rotate, resize, brightness, shape and text questions.
PhotoImageUI::PhotoImageUI(QWidget* parent) : QDialog(parent), m_editor(this)
{
    setObjectName(QStringLiteral("PhotoImageUI"));
    setWindowTitle(QStringLiteral("イメージ編集"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    // The window keeps its default icon unless the application has set one.
    if (!QGuiApplication::windowIcon().isNull())
        setWindowIcon(QGuiApplication::windowIcon());

    menuBar = new QMenuBar(this);
    ocxToolbar = new QToolBar(this);
    ocxToolbar->setObjectName(QStringLiteral("ocxToolbar"));
    // Text under the icon lets the short captions from kButtonLooks show, even where the theme has
    // no icon.
    ocxToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ocxLead = new PhotoImageView(&m_editor, this);
    // The view is laid out only once the window shows, and again on every resize: the photo is fitted then.
    connect(ocxLead, &PhotoImageView::resized, this, &PhotoImageUI::fitToWindow);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(ocxToolbar);
    // Stretch factor 1 gives the view all the height that the bars leave over.
    layout->addWidget(ocxLead, 1);
    layout->addWidget(StatusBar1);

    // The menus are built before updateCommands runs, because it looks its actions up by key.
    buildMenusAndToolbar();
    connect(&m_editor, &PhotoImageEditor::statusTextChanged, this,
            [this](const QString& text) { WriteSbBar(StatusBar1, text); });
    connect(&m_editor, &PhotoImageEditor::commandsChanged, this, [this] { updateCommands(); });
    // Closing goes through the editor: the dialog finishes only when the editor reports that it
    // ended, never straight from a button.
    connect(&m_editor, &PhotoImageEditor::ended, this, [this] { done(QDialog::Accepted); });
    updateCommands();
    WriteSbBar(StatusBar1, m_editor.statusText());

    ApplyScreenFont(this);
    // With no screen a 1024x768 area is assumed. A 1920x1080 area gives 1344x756, while an 800x600
    // one gives 640x480, since 560x420 is below the minimum.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(qMax(640, screen.width() * 7 / 10), qMax(480, screen.height() * 7 / 10));
    CenterForm(this);
}

PhotoImageUI::~PhotoImageUI() = default;

// Registers the action under `key` both as its object name and in m_actions; an empty shortcut
// leaves the item without one.
QAction* PhotoImageUI::addCommand(QMenu* menu, const QString& key, const QString& text,
                                  void (PhotoImageEditor::*command)(), const QKeySequence& shortcut)
{
    auto* action = menu->addAction(text);
    action->setObjectName(key);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    // The action's checked flag is dropped; the member pointer is called on the window's own
    // editor.
    connect(action, &QAction::triggered, this, [this, command] { (m_editor.*command)(); });
    m_actions.insert(key, action);
    return action;
}

void PhotoImageUI::buildMenusAndToolbar()
{
    QMenu* file = menuBar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    addCommand(file, QStringLiteral("FileSave"), QStringLiteral("更新して閉じる(&V)"), &PhotoImageEditor::FileSave,
               QKeySequence(Qt::CTRL | Qt::Key_S));
    // Closing is wired by hand because CloseCommand returns a bool, and addCommand only takes
    // commands that return nothing.
    auto* close = file->addAction(QStringLiteral("閉じる(&C)"));
    close->setObjectName(QStringLiteral("FileClose"));
    connect(close, &QAction::triggered, this, [this] { m_editor.CloseCommand(); });
    m_actions.insert(QStringLiteral("FileClose"), close);

    QMenu* edit = menuBar->addMenu(QStringLiteral("編集(&E)"));
    addCommand(edit, QStringLiteral("EditUndo"), QStringLiteral("元に戻す(&U)"), &PhotoImageEditor::EditUndo,
               QKeySequence(Qt::CTRL | Qt::Key_Z));
    addCommand(edit, QStringLiteral("EditRedo"), QStringLiteral("やり直し(&R)"), &PhotoImageEditor::EditRedo,
               QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addSeparator();
    addCommand(edit, QStringLiteral("EditCopy"), QStringLiteral("コピー(&C)"), &PhotoImageEditor::EditCopy,
               QKeySequence(Qt::CTRL | Qt::Key_C));
    addCommand(edit, QStringLiteral("EditPaste"), QStringLiteral("貼り付け(&P)"), &PhotoImageEditor::EditPaste,
               QKeySequence(Qt::CTRL | Qt::Key_V));
    addCommand(edit, QStringLiteral("EditSelectAll"), QStringLiteral("すべて選択(&A)"), &PhotoImageEditor::SelectAll,
               QKeySequence(Qt::CTRL | Qt::Key_A));

    QMenu* view = menuBar->addMenu(QStringLiteral("表示（&V）"));
    addCommand(view, QStringLiteral("ZoomIn"), QStringLiteral("拡大(&I)"), &PhotoImageEditor::ZoomIn);
    addCommand(view, QStringLiteral("ZoomOut"), QStringLiteral("縮小(&O)"), &PhotoImageEditor::ZoomOut);
    addCommand(view, QStringLiteral("ZoomOff"), QStringLiteral("元に戻す(&D)"), &PhotoImageEditor::ZoomOff);

    QMenu* image = menuBar->addMenu(QStringLiteral("イメージ(&I)"));
    addCommand(image, QStringLiteral("ImageRotate"), QStringLiteral("回転(&R)"), &PhotoImageEditor::ImageRotate);
    addCommand(image, QStringLiteral("ImageResize"), QStringLiteral("ｻｲｽﾞ変更(&S)"), &PhotoImageEditor::ImageResize);
    addCommand(image, QStringLiteral("ImageSetLight"), QStringLiteral("明るさ・ｺﾝﾄﾗｽﾄ調整(&B)"),
               &PhotoImageEditor::ImageSetLight);
    addCommand(image, QStringLiteral("ImageTrim"), QStringLiteral("トリミング(&T)"), &PhotoImageEditor::ImageTrim);

    QMenu* shape = menuBar->addMenu(QStringLiteral("シェイプ(&S)"));
    // The settings item runs ShapeSyousai and has no toolbar button.
    addCommand(shape, QStringLiteral("ShapeSettings"), QStringLiteral("詳細設定(&P)"), &PhotoImageEditor::ShapeSyousai);
    shape->addSeparator();
    addCommand(shape, QStringLiteral("ShapeLine"), QStringLiteral("直線(&L)"), &PhotoImageEditor::ShapeLine);
    addCommand(shape, QStringLiteral("ShapeBox"), QStringLiteral("四角形(&R)"), &PhotoImageEditor::ShapeBox);
    addCommand(shape, QStringLiteral("ShapeEllipse"), QStringLiteral("楕円(&C)"), &PhotoImageEditor::ShapeEllipse);
    addCommand(shape, QStringLiteral("ShapeLabel"), QStringLiteral("文字(&A)"), &PhotoImageEditor::ShapeLabel);

    // The toolbar's buttons run the menu items of the same key.
    for (const ButtonLook& look : kButtonLooks) {
        QAction* action = m_actions.value(QString::fromLatin1(look.key));
        action->setIconText(QString::fromUtf8(look.caption));
        // The tooltip is the menu text without its mnemonic: "更新して閉じる(&V)" loses the '&', then
        // everything from '(' on, which leaves "更新して閉じる".
        action->setToolTip(action->text().remove(QLatin1Char('&')).section(QLatin1Char('('), 0, 0));
        // A theme without this icon gives a null icon, so the button shows only its caption.
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(look.themeIcon)));
    }
    for (const QString& key : kToolbarKeys) {
        ocxToolbar->addAction(m_actions.value(key));
        // These separators split the toolbar into groups: save | copy, paste, undo, redo | rotate,
        // resize, brightness, trim | line, box, ellipse, text | zoom.
        if (key == QLatin1String("FileSave") || key == QLatin1String("EditRedo")
            || key == QLatin1String("ImageTrim") || key == QLatin1String("ShapeLabel"))
            ocxToolbar->addSeparator();
    }
}

// Runs once at construction and again each time the editor reports that its commands changed.
void PhotoImageUI::updateCommands()
{
    m_actions.value(QStringLiteral("EditUndo"))->setEnabled(m_editor.undoEnabled());
    m_actions.value(QStringLiteral("EditRedo"))->setEnabled(m_editor.redoEnabled());
    // Paste needs a copied region and a picture that may be changed.
    m_actions.value(QStringLiteral("EditPaste"))->setEnabled(m_editor.pasteEnabled() && !m_editor.ReadOnly());
    // A picture that is only shown keeps the view's commands, the copy and the close.
    static const QStringList changing = {QStringLiteral("FileSave"),      QStringLiteral("ImageRotate"),
                                         QStringLiteral("ImageResize"),   QStringLiteral("ImageSetLight"),
                                         QStringLiteral("ImageTrim"),     QStringLiteral("ShapeSettings"),
                                         QStringLiteral("ShapeLine"),     QStringLiteral("ShapeBox"),
                                         QStringLiteral("ShapeEllipse"),  QStringLiteral("ShapeLabel")};
    // Undo and redo are left out of this loop; their state comes from the editor alone.
    for (const QString& key : changing)
        m_actions.value(key)->setEnabled(!m_editor.ReadOnly());
}

void PhotoImageUI::setPhotoTittle(const QString& title)
{
    // Every call appends one more part, so "イメージ編集" with "a.jpg" becomes "イメージ編集  （a.jpg）", and a
    // second call adds another.
    setWindowTitle(windowTitle() + QStringLiteral("  （") + title + QStringLiteral("）"));
}

void PhotoImageUI::setPhotoFullPath(const QString& path)
{
    // The view size goes to the editor before the load, so the new photo is fitted to the view as
    // it is now.
    fitToWindow();
    m_editor.setPhotoFullPath(path);
}

void PhotoImageUI::setPhotoFullPath(const QString& path, EditedImageFile::Loaded loaded)
{
    fitToWindow();
    m_editor.setPhotoFullPath(path, std::move(loaded));
}

void PhotoImageUI::fitToWindow()
{
    // The view's whole inner area, whether or not scroll bars show at the moment.
    m_editor.setViewSize(ocxLead->maximumViewportSize());
}

// Esc and the close box land here; CloseCommand may ask to save first, and the dialog closes only
// if the editor then ends.
void PhotoImageUI::reject()
{
    m_editor.CloseCommand();
}

void PhotoImageUI::keyPressEvent(QKeyEvent* event)
{
    // F1 opens the help; every other key goes to QDialog, which turns Esc into reject.
    if (event->key() == Qt::Key_F1) {
        ShowHelp(this);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Each ask method opens its modal dialog over this window and hands the editor that dialog's
// optional answer unchanged.
std::optional<double> PhotoImageUI::askRotation()
{
    return RotateImageDialog::ask(this);
}

std::optional<QSize> PhotoImageUI::askResize(const QSize& current)
{
    return ResizeImageDialog::ask(current, this);
}

std::optional<BrightnessContrast> PhotoImageUI::askBrightnessContrast(const QImage& image)
{
    return BrightnessContrastDialog::ask(image, this);
}

std::optional<ShapeSettings> PhotoImageUI::askShapeSettings(const ShapeSettings& current)
{
    return ShapeSettingsDialog::ask(current, this);
}

std::optional<TextSettings> PhotoImageUI::askText(const TextSettings& preset)
{
    return TextSettingsDialog::ask(preset, this);
}
