/*
 * Keeps pages and dialogs in one list whose last entry is on top, and announces each row change to
 * attached views. Pages come by push and leave through removeTopPage, which first clears the
 * dialogs above them; dialogs come by open and leave when they close or are destroyed. Opening or
 * closing a dialog by itself does not emit changed, since depth and keys skip dialogs.
 */
#include "screens/home/mobile_page_stack.h"

#include <algorithm>

namespace velaro::app {

int MobilePageStack::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant MobilePageStack::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= entries_.size()) return {};
  const Entry& entry = entries_[index.row()];
  switch (role) {
    case KeyRole:
      return entry.key;
    case DialogRole:
      return QVariant::fromValue(entry.dialog);
    default:
      return {};
  }
}

QHash<int, QByteArray> MobilePageStack::roleNames() const { return {{KeyRole, "key"}, {DialogRole, "dialog"}}; }

int MobilePageStack::depth() const {
  return static_cast<int>(std::ranges::count_if(entries_, [](const Entry& entry) { return !entry.dialog; }));
}

QList<QStringList> MobilePageStack::keys() const {
  QList<QStringList> keys;
  for (const Entry& entry : entries_) {
    if (!entry.dialog) keys.append(entry.key);
  }
  return keys;
}

void MobilePageStack::push(QStringList key, bool replace) {
  // With pages A and B and replace set, B goes first and the new page lands in its row 1. Without
  // a page nothing is removed, so open dialogs stay below the new page.
  if (replace && depth() > 0) removeTopPage();
  append({.key = key});
  emit pushed(key, replace);
  emit changed();
}

void MobilePageStack::pop() {
  if (depth() == 0) return;
  removeTopPage();
  emit changed();
}

void MobilePageStack::clear() {
  if (entries_.isEmpty()) return;
  while (!entries_.isEmpty()) removeTopPage();
  emit changed();
}

void MobilePageStack::back() {
  if (entries_.isEmpty()) return;
  if (DialogModel* top = entries_.last().dialog) {
    top->dismiss();  // its closing removes it
    return;
  }
  pop();
}

void MobilePageStack::open(DialogModel* dialog) {
  // A dialog that has already closed will not emit closed again, so its row would stay behind.
  if (!dialog->isOpen()) return;
  connect(dialog, &DialogModel::closed, this, [this, dialog] { removeDialog(dialog); });
  connect(dialog, &QObject::destroyed, this, [this, dialog] { removeDialog(dialog); });
  append({.dialog = dialog});
}

void MobilePageStack::append(Entry entry) {
  const int row = static_cast<int>(entries_.size());
  beginInsertRows({}, row, row);
  entries_.append(std::move(entry));
  endInsertRows();
}

void MobilePageStack::removeRow(qsizetype row) {
  if (DialogModel* dialog = entries_[row].dialog) disconnect(dialog, nullptr, this, nullptr);
  beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
  entries_.removeAt(row);
  endRemoveRows();
}

void MobilePageStack::removeDialog(const DialogModel* dialog) {
  // Compares addresses only, as destroyed arrives when the dialog's derived part is already gone.
  const auto found = std::ranges::find(entries_, dialog, &Entry::dialog);
  if (found != entries_.end()) removeRow(found - entries_.begin());
}

void MobilePageStack::removeTopPage() {
  while (!entries_.isEmpty()) {
    // A copy, because removeRow drops the entry from the list before its dialog is dismissed.
    const Entry top = entries_.last();
    removeRow(entries_.size() - 1);
    // For page A, page B, dialog D: D is removed and dismissed, then B is removed and the loop
    // ends with A left.
    if (!top.dialog) return;
    top.dialog->dismiss();
  }
}

MobilePageStack& mobilePages() {
  static MobilePageStack* stack = new MobilePageStack;  // lives to the process's end
  return *stack;
}

}  // namespace velaro::app

#include "moc_mobile_page_stack.cpp"
