/*
 * Filters a fixed list of items by the search text and closes the dialog with one chosen id. The
 * visible rows are rebuilt on each search change, and both ways of choosing read those rows.
 */
#include "screens/pickers/choose_one_model.h"

namespace velaro::app {

ChooseOneModel::ChooseOneModel(QList<PickItem> items, QString title, QObject* parent)
    : DialogModel(parent), items_(std::move(items)), title_(std::move(title)) {
  update();
}

void ChooseOneModel::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  update();
}

void ChooseOneModel::choose(const QString& id) {
  // Checked against the visible rows, not items_, so an id the search has filtered out is ignored.
  const bool listed = std::any_of(rows_.rows().cbegin(), rows_.rows().cend(),
                                  [&id](const PickRowListModel::Row& row) { return row.key == id; });
  if (listed) finish(QVariant(id));
}

void ChooseOneModel::submit() {
  // With no row listed, Enter leaves the dialog open.
  if (!rows_.rows().isEmpty()) finish(QVariant(rows_.rows().first().key));
}

void ChooseOneModel::update() {
  QList<PickRowListModel::Row> rows;
  for (const PickItem& item : items_) {
    if (pickItemMatches(item, search_)) rows.append({.key = item.id, .label = item.label, .avatar = item.avatar});
  }
  rows_.show(std::move(rows));
  emit changed();
}

}  // namespace velaro::app

#include "moc_choose_one_model.cpp"
