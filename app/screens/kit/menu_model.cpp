/*
 * Turns the entries into maps for QML and a click into a result. The index is stored by finish
 * before chosen is emitted, so a listener finds the menu already closed.
 */
#include "screens/kit/menu_model.h"

#include "screens/kit/icon_glyphs.h"

namespace velaro::app {

MenuModel::MenuModel(QPointF at, QList<MenuEntry> entries, QObject* parent)
    : DialogModel(parent), at_(at), entries_(std::move(entries)) {}

QVariantList MenuModel::entries() const {
  QVariantList list;
  for (const MenuEntry& entry : entries_) {
    list.append(QVariantMap{{QStringLiteral("label"), entry.label},
                            {QStringLiteral("icon"), iconGlyph(entry.icon)},
                            {QStringLiteral("destructive"), entry.destructive},
                            {QStringLiteral("disabled"), entry.disabled.has_value()},
                            {QStringLiteral("reason"), entry.disabled.value_or(QString())}});
  }
  return list;
}

void MenuModel::choose(int index) {
  // finish ignores a second call, but chosen would still be emitted again without this check.
  if (!isOpen()) return;
  if (index < 0 || index >= entries_.size()) {
    dismiss();
    return;
  }
  // The menu stays open on a disabled entry, whereas with three entries index 3 or -1 dismisses
  // it.
  if (entries_[index].disabled) return;
  // Closed first: an entry that opens a system dialog would leave the menu
  // drawn behind it.
  finish(index);
  emit chosen(index);
}

}  // namespace velaro::app

#include "moc_menu_model.cpp"
