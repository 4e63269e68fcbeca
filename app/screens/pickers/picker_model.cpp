/*
 * Keeps the state of a multi-select picker: the search text and the ticked ids. Each accepted
 * change to either ends in update, which rebuilds the visible rows and emits changed, and confirm
 * finishes the dialog with the ticked ids.
 */
#include "screens/pickers/picker_model.h"

#include "l10n/localisation.h"

namespace velaro::app {

PickerModel::PickerModel(PickerRequest request, QObject* parent)
    : DialogModel(parent), request_(std::move(request)) {
  update();
}

QString PickerModel::cancelLabel() const { return t(QStringLiteral("取消")); }

void PickerModel::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  update();
}

QString PickerModel::counter() const {
  QString text = t(QStringLiteral("已选 {p0} 人"), {{QStringLiteral("p0"), QString::number(chosen_.size())}});
  // With two ticked and a limit of 5 this reads "已选 2 人 / 5".
  if (request_.max < PickerRequest::kNoLimit) text += QStringLiteral(" / ") + QString::number(request_.max);
  return text;
}

bool PickerModel::canToggle(const PickItem& item) const {
  if (item.note) return false;
  // At the limit a ticked item stays toggleable, or the user could not untick one to choose
  // another.
  return chosen_.contains(item.id) || chosen_.size() < request_.max;
}

void PickerModel::toggle(const QString& id) {
  const auto item = std::find_if(request_.items.cbegin(), request_.items.cend(),
                                 [&id](const PickItem& candidate) { return candidate.id == id; });
  if (item == request_.items.cend() || !canToggle(*item)) return;
  // removeOne tells whether the id was ticked; if not, it goes to the end, which keeps ticking
  // order.
  if (!chosen_.removeOne(id)) chosen_.append(id);
  update();
}

void PickerModel::confirm() {
  if (canConfirm()) finish(QVariant(chosen_));
}

void PickerModel::update() {
  QList<PickRowListModel::Row> rows;
  for (const PickItem& item : request_.items) {
    if (!pickItemMatches(item, search_)) continue;
    rows.append({.key = item.id,
                 .label = item.label,
                 .avatar = item.avatar,
                 .note = item.note.value_or(QString()),
                 .chosen = chosen_.contains(item.id),
                 .enabled = canToggle(item)});
  }
  rows_.show(std::move(rows));
  emit changed();
}

}  // namespace velaro::app

#include "moc_picker_model.cpp"
