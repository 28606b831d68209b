#pragma once
// The joined-photo command's windows as the program shows them: the choice of two photos, the method window and
// the editors, each modal over `parent`.
#include "imaging/PhotoJoinCommand.h"

class QWidget;

class PhotoJoinDialogs : public PhotoJoinWindows {
public:
    explicit PhotoJoinDialogs(QWidget* parent) : m_parent(parent) {}
    std::optional<QList<PhotoPtr>> pickTwo(const QList<PhotoPtr>& candidates) override;
    void chooseMethod() override;
    std::unique_ptr<PhotoJoinEditor> editor(bool moveRotate) override;

private:
    QWidget* m_parent;
};
