/*
 * Presents a page of switches as a Qt list model, with the rows fetched from one function in its
 * options and changes sent to another. Toggling does not edit the stored rows: the new position
 * arrives when the state or a watched counter notifies and rebuild() fetches the rows again. The
 * constructor rebuilds once itself so that the page starts out filled.
 */
#include "screens/settings/switch_pane_list_model.h"

#include <algorithm>

#include "l10n/language_follower.h"
#include "l10n/localisation.h"

namespace velaro::app {

SwitchPaneListModel::SwitchPaneListModel(AppState& state, SwitchOptions options, QObject* parent)
    : KeyedListModel(parent), options_(std::move(options)), subscription_(state, [this] { rebuild(); }) {
  followLanguage(this, &SwitchPaneListModel::textsChanged);
  for (const ChangeCounter* counter : options_.watched) {
    // Passing this as the context ends the connection with the model, so a counter that lives
    // longer cannot call a destroyed page.
    connect(counter, &ChangeCounter::changed, this, [this] { rebuild(); });
  }
  rebuild();
}

int SwitchPaneListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SwitchPaneListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const SwitchRow& row = rows_[index.row()];
  switch (role) {
    case KeyRole: return row.key;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case OnRole: return row.on;
    default: return {};
  }
}

QHash<int, QByteArray> SwitchPaneListModel::roleNames() const {
  return {{KeyRole, "key"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {OnRole, "on"}};
}

QString SwitchPaneListModel::title() const { return t(options_.titleKey); }

void SwitchPaneListModel::toggle(const QString& key, bool on) {
  const auto row = std::find_if(rows_.begin(), rows_.end(), [&](const SwitchRow& shown) { return shown.key == key; });
  // With a switch already on, toggle(key, true) stops here, so a control that merely reports the
  // position it was given causes no write.
  if (row == rows_.end() || row->on == on) return;
  options_.set(key, on);
}

void SwitchPaneListModel::rebuild() { applyRows(rows_, options_.rows()); }

}  // namespace velaro::app

#include "moc_switch_pane_list_model.cpp"
