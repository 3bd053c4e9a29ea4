#pragma once

#include <QAbstractTableModel>
#include <QHash>

namespace mavrelon::data {
class DataSource;
}

namespace mavrelon::lists {

// A read-only table over the rows of a data source: what a grid bound to the source
// shows. Cells are the fields as text, Null as the empty text; columns are the
// source's fields in order.
class RecordsetModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    RecordsetModel(data::DataSource &source, QObject *parent);

    // Runs the source's record source again; views see a reset.
    bool Refresh();

    // Alignment of every cell of `column`, as a grid column's alignment.
    void SetColumnAlignment(int column, Qt::Alignment alignment);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    data::DataSource &m_source;
    QHash<int, Qt::Alignment> m_alignment;
};

} // namespace mavrelon::lists
