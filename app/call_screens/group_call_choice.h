#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "call_screens/call_member_picker.h"

// Whom of a group to ring before its call starts, as the phone chooses:
// a search by name, select-all over what the search shows, and no more
// than the call holds.
namespace velaro::app {

class GroupCallChoice {
 public:
  GroupCallChoice(QStringList sids, CallPickNameOf nameOf, bool video)
      : sids_(std::move(sids)), nameOf_(std::move(nameOf)), video_(video) {}

  // The others the caller may choose: the call's 9 or 12 less the caller.
  int max() const;
  // The SIDs whose lower-cased name holds the trimmed, lower-cased query,
  // in the order given; all of them for an empty query.
  QStringList shown(const QString& query) const;
  // At least one shown and every shown one chosen.
  bool allChosen(const QStringList& shown) const;
  // Chooses the candidates not yet chosen, in their order, as far as there
  // is room; "多人通话最多 {p0} 人" when some did not fit.
  std::optional<QString> add(const QStringList& candidates);
  void remove(const QStringList& sids);
  // A row's tap: a chosen SID goes, another is added (and may be refused).
  std::optional<QString> toggle(const QString& sid);
  // In the order they were chosen.
  const QStringList& chosen() const { return chosen_; }
  QString nameOf(const QString& sid) const { return nameOf_(sid); }
  bool video() const { return video_; }

 private:
  QStringList sids_;
  CallPickNameOf nameOf_;
  bool video_;
  QStringList chosen_;
};

}  // namespace velaro::app
