/*
 * Lists dialogs in the order they were added and lets each take its own row out. The closed and
 * destroyed signals both lead to remove, and whichever comes first does the work.
 */
#include "screens/kit/dialog_list_model.h"

namespace velaro::app {

int DialogListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(dialogs_.size());
}

QVariant DialogListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  DialogModel* dialog = dialogs_.at(index.row());
  if (role == DialogRole) return QVariant::fromValue(static_cast<QObject*>(dialog));
  if (role == KindRole) return dialog->kind();
  return {};
}

QHash<int, QByteArray> DialogListModel::roleNames() const {
  return {{DialogRole, "dialog"}, {KindRole, "kind"}};
}

// The dialog must still be open: one that closed earlier emits closed no more, and its row would
// stay until its destruction.
void DialogListModel::add(DialogModel* dialog) {
  const int row = static_cast<int>(dialogs_.size());
  beginInsertRows({}, row, row);
  dialogs_.append(dialog);
  endInsertRows();
  connect(dialog, &DialogModel::closed, this, [this, dialog] { remove(dialog); });
  // One destroyed open (its owner went) leaves no row that points at nothing.
  connect(dialog, &QObject::destroyed, this, [this, dialog] { remove(dialog); });
}

void DialogListModel::remove(DialogModel* dialog) {
  const int row = static_cast<int>(dialogs_.indexOf(dialog));
  // A dialog that closes and is later destroyed arrives here twice; the second time indexOf gives
  // -1.
  if (row < 0) return;
  beginRemoveRows({}, row, row);
  dialogs_.removeAt(row);
  endRemoveRows();
}

}  // namespace velaro::app

#include "moc_dialog_list_model.cpp"
