/*
 * Rebuilds keyed rows from an account's timeline and hands them to applyRows, which brings the
 * held list up to date.
 */
#include "screens/moments/moment_column_list_model.h"

#include "screens/moments/moment_rows.h"
#include "services/moments/moment_service.h"

namespace velaro::app {

int MomentColumnListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> MomentColumnListModel::roleNames() const { return {{KeyRole, "key"}, {RowRole, "row"}}; }

QVariant MomentColumnListModel::data(const QModelIndex& index, int role) const {
  // A valid index can still be stale and point past a list that has since shrunk.
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const MomentColumnRow& row = rows_[index.row()];
  switch (role) {
    case KeyRole: return row.key;
    case RowRole: return row.row;
    default: return {};
  }
}

void MomentColumnListModel::show(const models::SubAccount& account, models::Time now) {
  QList<MomentColumnRow> next;
  for (const models::Moment& moment : moments::MomentService::timeline(account))
    next.append({.key = moment.author + u'/' + moment.id, .row = momentRow(account, moment, now)});
  // Taken before applyRows changes rows_. A like alters a row but not the count, so 5 rows that
  // stay 5 emit no countChanged.
  const int before = count();
  applyRows(rows_, std::move(next));
  if (count() != before) emit countChanged();
}

}  // namespace velaro::app

#include "moc_moment_column_list_model.cpp"
