/*
 * Serves a data source's record set to Qt views, reading counts and cells from the source on every
 * call instead of keeping a copy. The only state held here is the alignment per column, which
 * therefore outlasts a refresh.
 */
#include "RecordsetModel.h"

#include "data/DataSource.h"

namespace mavrelon::lists {

RecordsetModel::RecordsetModel(data::DataSource &source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
}

bool RecordsetModel::Refresh()
{
    // The reset brackets the query even when it fails, so views drop their indexes and count
    // again. modelReset is emitted before the result is returned.
    beginResetModel();
    const bool ok = m_source.Refresh();
    endResetModel();
    return ok;
}

void RecordsetModel::SetColumnAlignment(int column, Qt::Alignment alignment)
{
    m_alignment.insert(column, alignment);
    // Without rows there is no cell to signal; the stored alignment still applies to rows that
    // come later.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column), {Qt::TextAlignmentRole});
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_source.recordset().RecordCount());
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_source.recordset().FieldNames().size());
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = m_source.recordset().Value(index.row(), index.column());
        return value.isNull() ? QString() : value.toString();
    }
    case Qt::TextAlignmentRole: {
        const auto found = m_alignment.constFind(index.column());
        return found == m_alignment.cend() ? QVariant() : QVariant(found->toInt());
    }
    default:
        return {};
    }
}

} // namespace mavrelon::lists
