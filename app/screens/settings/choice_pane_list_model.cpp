/*
 * Shows one set of options as a list and passes a choice on through the callbacks in its options.
 * choose() does not move the selection itself: the mark moves when a watched counter fires and
 * refresh() reads back what is in force. Labels and selection are cached, so refresh() can tell
 * which rows differ.
 */
#include "screens/settings/choice_pane_list_model.h"

#include "l10n/localisation.h"

namespace velaro::app {

ChoicePaneListModel::ChoicePaneListModel(ChoiceOptions options, QObject* parent)
    : QAbstractListModel(parent), options_(std::move(options)) {
  labels_ = options_.labels();
  selected_ = options_.selected();
  for (const ChangeCounter* counter : options_.watched) {
    connect(counter, &ChangeCounter::changed, this, [this] { refresh(); });
  }
}

int ChoicePaneListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(options_.keys.size());
}

QVariant ChoicePaneListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= options_.keys.size()) return {};
  switch (role) {
    case KeyRole: return options_.keys[index.row()];
    // A label list shorter than the keys gives an empty label here, not an access out of range.
    case LabelRole: return labels_.value(index.row());
    case SelectedRole: return index.row() == selected_;
    default: return {};
  }
}

QHash<int, QByteArray> ChoicePaneListModel::roleNames() const {
  return {{KeyRole, "key"}, {LabelRole, "label"}, {SelectedRole, "selected"}};
}

QString ChoicePaneListModel::title() const { return t(options_.titleKey); }

void ChoicePaneListModel::choose(int row) {
  if (row < 0 || row >= options_.keys.size() || row == selected_) return;
  options_.choose(row);
}

void ChoicePaneListModel::refresh() {
  const QStringList labels = options_.labels();
  const int selected = options_.selected();
  QList<int> changed;
  for (int row = 0; row < rowCount(); ++row) {
    // True for the row that lost the mark and the one that gained it: going from 0 to 2 reports
    // rows 0 and 2 but not 1.
    const bool selectionMoved = (row == selected) != (row == selected_);
    if (selectionMoved || labels.value(row) != labels_.value(row)) changed.append(row);
  }
  // The caches are replaced before the signals, because views may call data() from within
  // dataChanged.
  labels_ = labels;
  selected_ = selected;
  for (const int row : changed) emit dataChanged(index(row), index(row));
  emit titleChanged();
}

}  // namespace velaro::app

#include "moc_choice_pane_list_model.cpp"
