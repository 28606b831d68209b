#pragma once
// The receive window "メール受信" of the customer edition (modeless): the listed received mails, the photos of
// the selected one, which are dragged into the album's folder tree as "@3," entries, and the fetch of new mail.
#include "exchange/ReceiveMailRules.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class Album;
class CellGrid;
class QMimeData;
class QPushButton;
class RecMail;
class RecMailList;

class ReceiveMail : public QWidget {
    Q_OBJECT
public:
    // `dataFolder`: the per-user data folder (the mail store and the receive account); `filesFolder`: the open
    // album's files folder (its partner address).
    ReceiveMail(const QString& dataFolder, const QString& filesFolder, QWidget* parent = nullptr);
    ~ReceiveMail() override;

    void setAlbum(Album* album) { m_album = album; }
    std::shared_ptr<::RecMailList> recMailList() const { return m_list; }
    void setRecMailList(std::shared_ptr<::RecMailList> list) { m_list = std::move(list); }
    // Told the mail whose photos are being dragged (nullptr when the drag has ended).
    void setDraggedMail(std::function<void(RecMail*)> sink) { m_draggedMail = std::move(sink); }
    // Told the list the window made, for the main window to keep.
    void setListSink(std::function<void(std::shared_ptr<::RecMailList>)> sink) { m_listSink = std::move(sink); }

    // Prepares both grids, makes the mail list when there is none, and lists the mails of the store.
    void ResetReceiveMail();
    void RefreshMailData();
    void RefreshMailList();
    void SelectMailRow(int row);
    void RefreshPhotoList();
    void SortMailGrid(int column);

    // The buttons.
    void cmdReceive_Click();
    void cmdPhotoDel_Click();
    void cmdMailDel_Click();

    // The drag of the selected photo rows: the data (nullptr when no row names a photo), then its end.
    QMimeData* startPhotoDrag();
    void endPhotoDrag();

    RecMail* selectedMail() const;
    CellGrid* ocxMailList = nullptr;
    CellGrid* ocxPhotoList = nullptr;
    QPushButton* cmdMailDel = nullptr;
    QPushButton* cmdPhotoDel = nullptr;
    QPushButton* cmdReceive = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillMailGrid(const QList<QStringList>& rows);
    void selectFirstMail();
    QList<int> selectedRows(const CellGrid& grid) const;
    QStringList selectedFileNames() const;
    void runPhotoDrag();

    QString m_dataFolder;
    QString m_filesFolder;
    Album* m_album = nullptr;
    std::shared_ptr<::RecMailList> m_list;
    std::function<void(RecMail*)> m_draggedMail;
    std::function<void(std::shared_ptr<::RecMailList>)> m_listSink;
    QString m_selectedKey;
    int m_fileNameColumn = 0;
    QStringList m_columnKeys;
    QStringList m_dragged;
    ReceiveMailRules::GridSort m_mailSort;
};
