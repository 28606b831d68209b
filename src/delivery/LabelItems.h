#pragma once
// The label items of the label window: one row per item of the label definition's "Header", in its order, with
// the value the user sees in the grid. The rows are the single source of the label texts: the drawing reads the
// values by item name.
#include <QList>
#include <QString>
#include <QStringList>

// Kinds of a value cell ("SKind").
namespace LabelItemKind {
inline const QString String = QStringLiteral("String");
inline const QString Number = QStringLiteral("Number");
inline const QString MultiNumber = QStringLiteral("MultiNumber");
inline const QString Date = QStringLiteral("Date");
inline const QString List = QStringLiteral("List");
inline const QString Check = QStringLiteral("Check");
} // namespace LabelItemKind

struct LabelItem {
    QString name;        // "Name": the row header
    QString target;      // "Target": where the value comes from in the index data
    QString kind;        // "SKind"
    int length = 0;      // "SLength": most characters of a text cell (0: no limit)
    QStringList choices; // "List": the choices of a list cell
    QString value;       // the value cell ("1"/"0" for a check box)

    bool isCheck() const { return kind == LabelItemKind::Check; }
};

class LabelItems {
public:
    LabelItems() = default;
    explicit LabelItems(QList<LabelItem> rows) : m_rows(std::move(rows)) {}

    const QList<LabelItem>& rows() const { return m_rows; }
    QList<LabelItem>& rows() { return m_rows; }
    int count() const { return int(m_rows.size()); }

    // The index of the first row named `name`; -1 when none.
    int find(const QString& name) const;
    // The value of the first row named `name`; "" when none.
    QString value(const QString& name) const;
    // The value of the last row named `name`; "" when none.
    QString lastValue(const QString& name) const;

private:
    QList<LabelItem> m_rows;
};
