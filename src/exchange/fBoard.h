#pragma once
// The blackboard window ("黒板検索"): the blackboard image of one photo, which the user may search again or delete.
// Modal, not resizable. Its rules are BlackboardImage's; this window holds the view and the buttons.
#include "exchange/BlackboardImage.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

class fBoard : public QDialog {
    Q_OBJECT
public:
    // The photo file, the album's photo folder and the photo key (the photo information window's "黒板"): the window
    // opens with the photo's blackboard image when there is one, an empty view otherwise.
    fBoard(const QString& iPath, const QString& DPath, const QString& PKey, QWidget* parent = nullptr);

    // The view and its size in the window's design (4695 x 4335 twips).
    QLabel* LEAD1 = nullptr;
    static QSize ViewSize();
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdQuery = nullptr;
    QPushButton* cmdClose = nullptr;

    // The image the view holds (null when it is empty), at its own size.
    const QImage& image() const { return m_image; }

    void cmdQuery_Click();
    void cmdDel_Click();

    // The view routines: 0 when they succeeded, -1 otherwise. Check_Image: 0 when the view holds an image.
    int Check_Image() const;
    int Clear_Image();
    int Load_Image(const QString& file);
    int Resize_Image();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    BlackboardImage m_rules;
    QImage m_image;
};
