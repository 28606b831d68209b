#pragma once
// The photo editor window "イメージ編集": menus, toolbar, view and status bar around a PhotoImageEditor, which
// holds every rule. The window answers the editor's dialogs with its own rotate, resize, brightness and contrast,
// shape-settings and text dialogs.
//
// The opener sets PhotoTittle and PhotoFullPath, shows the window modally and reads Canceled: False means the file
// was rewritten.
#include "imaging/EditorDialogs.h"
#include "imaging/PhotoImageEditor.h"

#include <QDialog>
#include <QHash>

class PhotoImageView;
class QAction;
class QMenuBar;
class QStatusBar;
class QToolBar;

class PhotoImageUI : public QDialog, private EditorDialogs {
    Q_OBJECT
public:
    explicit PhotoImageUI(QWidget* parent = nullptr);
    ~PhotoImageUI() override;

    // The caption becomes "イメージ編集  （" + title + "）".
    void setPhotoTittle(const QString& title);
    // Loads the file into the view (see PhotoImageEditor::setPhotoFullPath).
    void setPhotoFullPath(const QString& path);
    // The same for the file read already (PhotoImageEditor::setPhotoFullPath).
    void setPhotoFullPath(const QString& path, EditedImageFile::Loaded loaded);
    bool Canceled() const { return m_editor.Canceled(); }

    PhotoImageEditor& editor() { return m_editor; }
    // The command of a menu item or toolbar button by its key ("FileSave", "EditUndo" ... as the toolbar names
    // them; the items without a button: "FileClose", "EditSelectAll", "ShapeSettings").
    QAction* action(const QString& key) const { return m_actions.value(key); }

    QMenuBar* menuBar = nullptr;
    QToolBar* ocxToolbar = nullptr;
    PhotoImageView* ocxLead = nullptr;
    QStatusBar* StatusBar1 = nullptr;

public slots:
    // The close box and Escape: the close command, which asks to save the edits.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<double> askRotation() override;
    std::optional<QSize> askResize(const QSize& current) override;
    std::optional<BrightnessContrast> askBrightnessContrast(const QImage& image) override;
    std::optional<ShapeSettings> askShapeSettings(const ShapeSettings& current) override;
    std::optional<TextSettings> askText(const TextSettings& preset) override;

    QAction* addCommand(QMenu* menu, const QString& key, const QString& text, void (PhotoImageEditor::*command)(),
                        const QKeySequence& shortcut = QKeySequence());
    void buildMenusAndToolbar();
    void updateCommands();
    void fitToWindow();

    PhotoImageEditor m_editor;
    QHash<QString, QAction*> m_actions;
};
