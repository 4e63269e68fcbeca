/*
 * Keeps an ordered list of chosen SIDs within the number of people a call can hold. The search
 * only narrows what shown returns and leaves the choice alone. New SIDs enter through add, also
 * from toggle, so the limit is kept in one place.
 */
#include "call_screens/group_call_choice.h"

#include <algorithm>

#include "call_screens/call_rules.h"

namespace velaro::app {

int GroupCallChoice::max() const { return (video_ ? calls::kVideoRoomPeople : calls::kVoiceRoomPeople) - 1; }

QStringList GroupCallChoice::shown(const QString& query) const {
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) return sids_;
  QStringList shown;
  for (const QString& sid : sids_) {
    if (nameOf_(sid).toLower().contains(needle)) shown.append(sid);
  }
  return shown;
}

bool GroupCallChoice::allChosen(const QStringList& shown) const {
  // all_of is true for an empty list, so a search without hits is ruled out first.
  return !shown.isEmpty() &&
         std::ranges::all_of(shown, [this](const QString& sid) { return chosen_.contains(sid); });
}

std::optional<QString> GroupCallChoice::add(const QStringList& candidates) {
  QStringList fresh;
  for (const QString& sid : candidates) {
    if (!chosen_.contains(sid) && !fresh.contains(sid)) fresh.append(sid);
  }
  // With 8 places and 6 chosen, room is 2: of three fresh SIDs the first two go in and the limit
  // text is returned. A negative room would make mid return the whole list.
  const qsizetype room = std::max<qsizetype>(0, max() - chosen_.size());
  chosen_.append(fresh.mid(0, room));
  if (fresh.size() <= room) return std::nullopt;
  return calls::roomLimitText(video_);
}

void GroupCallChoice::remove(const QStringList& sids) {
  chosen_.removeIf([&sids](const QString& sid) { return sids.contains(sid); });
}

std::optional<QString> GroupCallChoice::toggle(const QString& sid) {
  if (chosen_.removeOne(sid)) return std::nullopt;
  return add({sid});
}

}  // namespace velaro::app
