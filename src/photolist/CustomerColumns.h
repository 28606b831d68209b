#pragma once
// The customer edition's rules of the photo list's attribute grid (edition codes "11", the ordering side, and
// "12", the contractor side): the work type and work content from the customer's two-level list, the interim
// inspection mark that the work content gives, the inspection result that drives the transmission state, the
// locks of the contractor side, the photo title composed of the items around the work type, the transmission
// state of photo mail and the status text of the thumbnail view. No widget: the rules work on the grid's cells.
//
// A stored change is followed by further changes (work type -> work content -> interim inspection and inspection
// result -> state). The pane asks AfterCommit what follows a stored cell and stores each returned step in turn,
// asking again after each; no step is made inside a grid event.
#include "attributes/CellGridModel.h"
#include "common/AppState.h"
#include "photolist/PhotoListColumns.h"

#include <QHash>
#include <QList>
#include <QString>

class AlbumStore;
class Photo;

class CustomerColumns {
public:
    // The edition code; rules apply only to one beginning with "1".
    void setMode(const QString& mode) { m_mode = mode; }
    const QString& mode() const { return m_mode; }
    bool active() const { return m_mode.startsWith(QLatin1Char('1')); }
    // The customer's work types with their work contents (CustomerComboList).
    void setWorkList(const QList<CustomerComboEntry>& list) { m_workList = list; }

    // Finds the columns of 工種, 中間検査 and 検査結果 in the grid's column map (0 when absent).
    void locate(const PhotoListColumns& columns);
    int WorkTypeCol() const { return m_workTypeCol; }
    int InterimInspectionCol() const { return m_interimCol; }
    int InspectionResultCol() const { return m_resultCol; }

    // SetCustomerCell for every cell of a photo row: the work-type list, the work-content list of the row's work
    // type, the lists of the other combo items; in mode "12" the inspection date, inspector and result locked, and
    // a passed row ("○：合格") locked but for the title and the last column; in mode "11" the template's locks
    // lifted.
    void FormatRow(CellGridModel& cells, int row) const;
    // Whether a locked cell of that column is still stored: column 2, the interim inspection, the result and the
    // state.
    bool CommitsLocked(int col) const;

    // One change that follows a stored cell: the cell's new text, stored in turn. `cascade` false: nothing follows
    // it (a refused change put back).
    struct Step {
        int col = 0;
        QString text;
        bool cascade = true;
        bool operator==(const Step&) const = default;
    };
    struct Followers {
        QList<Step> steps;
        // The refusal to tell ("一度送信したものは変更できません。"), or "".
        QString refusal;
    };
    // What follows the stored change of cell (col, row) whose text was `before`. May refill the row's work-content
    // list (a format, not a change).
    Followers AfterCommit(CellGridModel& cells, int col, int row, const QString& before) const;

    // The transmission state of a photo (the photo list's table of MailSendState): before the send the state written
    // into the mail data (nothing changes); after it the state stored into "伝送状態" (when it differs) with
    // "伝送処理" := "しない", the photo's row written through `store`, and the answer empty. Another mode gives empty
    // texts and changes nothing.
    static QString GetTransmissionState(Photo& photo, bool sent, const QString& mode, AlbumStore* store = nullptr);
    // The states of the table alone: {before the send, after it}.
    static std::pair<QString, QString> TransmissionStates(const QString& mode, const QString& result);
    // The status text of a photo: the first five characters of 鉄塔№（自）, 作業内容, 撮影箇所, 撮影位置 and
    // 撮影状態, joined by one blank each.
    static QString GetCustomerStatusText(const Photo& photo);

private:
    int workTypeIndex(const QString& name) const;
    QStringList workContents(int workType) const;
    QString checkOf(int workType, const QString& content) const;
    bool sent(const CellGridModel& cells, int row) const;

    QString m_mode;
    QList<CustomerComboEntry> m_workList;
    int m_workTypeCol = 0;
    int m_interimCol = 0;
    int m_resultCol = 0;
    int m_lastCol = 0;
    int m_fileNameCol = 0;
    QList<int> m_templateLockedCols;
    QHash<int, QStringList> m_selectItems; // the combo columns' own lists
    QHash<int, QString> m_keyOfCol;
};
