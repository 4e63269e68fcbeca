/*
 * Holds the pins and a position, and derives the bar's texts and ticks from them on demand. Reads
 * go through current(), which fits the position to the list's present length. click() and choose()
 * move the position and emit both jump and changed.
 */
#include "screens/chat/pinned_bar_model.h"

#include <QVariantMap>
#include <algorithm>

#include "l10n/localisation.h"

namespace velaro::app {

PinnedBarModel::PinnedBarModel(QObject* parent) : QObject(parent) {}

void PinnedBarModel::setEntries(QList<PinnedEntry> entries) {
  // An equal list emits nothing, so the bar is not refreshed for it.
  if (entries == entries_) return;
  entries_ = std::move(entries);
  emit changed();
}

int PinnedBarModel::current() const {
  const int count = static_cast<int>(entries_.size());
  // The position may lie beyond a list that has since shrunk: 4 with three pins gives 1. Adding
  // count keeps the result from being negative.
  return count == 0 ? 0 : ((index_ % count) + count) % count;
}

QString PinnedBarModel::title() const {
  const QString title = t(QStringLiteral("置顶消息"));
  if (entries_.size() <= 1) return title;
  return QStringLiteral("%1 %2/%3").arg(title).arg(current() + 1).arg(entries_.size());
}

QString PinnedBarModel::line() const {
  if (entries_.isEmpty()) return {};
  const PinnedEntry& entry = entries_[current()];
  return entry.pinnedBy.isEmpty() ? entry.text : entry.text + QStringLiteral(" · ") + entry.pinnedBy;
}

bool PinnedBarModel::canUnpin() const { return !entries_.isEmpty() && entries_[current()].canUnpin; }

QVariantList PinnedBarModel::ticks() const {
  const int count = std::min(static_cast<int>(entries_.size()), kMaxTicks);
  // Past the fourth pin the last tick stays marked: the sixth of seven has current() 5, cut to 3.
  const int marked = std::min(current(), kMaxTicks - 1);
  QVariantList ticks;
  for (int i = 0; i < count; ++i) {
    // Each tick gives up 2 for its margins: four ticks are (32 - 8) / 4 = 6 high, two are 14.
    ticks.append(QVariantMap{{QStringLiteral("height"), (kTicksHeight - 2.0 * count) / count},
                             {QStringLiteral("marked"), i == marked}});
  }
  return ticks;
}

QVariantList PinnedBarModel::menuEntries() const {
  QVariantList items;
  // Same order as entries_, so an item's place in the menu is the index choose() expects.
  for (const PinnedEntry& entry : entries_) {
    items.append(QVariantMap{{QStringLiteral("label"), entry.text},
                             {QStringLiteral("icon"), QStringLiteral("📌")},
                             {QStringLiteral("destructive"), false}});
  }
  return items;
}

void PinnedBarModel::click() {
  if (entries_.isEmpty()) return;
  // Taken before the position moves, so the jump goes to the pin that was on show and not to the
  // next one.
  const int shown = current();
  index_ = (shown + 1) % static_cast<int>(entries_.size());
  emit jump(entries_[shown].id);
  emit changed();
}

void PinnedBarModel::choose(int index) {
  if (index < 0 || index >= entries_.size()) return;
  index_ = index;
  emit changed();
  emit jump(entries_[index].id);
}

void PinnedBarModel::unpinShown() {
  if (canUnpin()) emit unpin(entries_[current()].id);
}

}  // namespace velaro::app

#include "moc_pinned_bar_model.cpp"
