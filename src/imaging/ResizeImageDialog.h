#pragma once
// "サイズ変更": the new width and height of the editor's image (1 to 32767 pixels), in its proportions on request.
#include <QDialog>
#include <QSize>

#include <optional>

class QCheckBox;
class QSpinBox;

class ResizeImageDialog : public QDialog {
    Q_OBJECT
public:
    ResizeImageDialog(const QSize& current, QWidget* parent = nullptr);
    QSize chosenSize() const;
    // Shows the dialog modally, preset to `current`: the size on OK, nothing when cancelled.
    static std::optional<QSize> ask(const QSize& current, QWidget* parent);

    QSpinBox* txtWidth = nullptr;
    QSpinBox* txtHeight = nullptr;
    QCheckBox* chkKeepAspect = nullptr;

private:
    void follow(QSpinBox* changed);
    QSize m_current;
};
