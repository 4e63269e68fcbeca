#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "chat/avatars.h"
#include "state/app_state.h"

namespace velaro::app {

// One choosable entry of the desktop pickers. With a note the entry is
// shown with the note under its label and cannot be ticked.
struct PickItem {
  QString id;  // what the pickers answer: a SID, a gid, or the caller's key
  QString label;
  chat::AvatarFace avatar;
  std::optional<QString> note;
  bool operator==(const PickItem&) const = default;
};

// Why a friend cannot be chosen, or none.
using PickBlocker = std::function<std::optional<QString>(const models::Friend&)>;

// A copy of the friends sorted by lower-cased display name.
QList<FriendPtr> friendsByName(QList<FriendPtr> friends);
// The friends as picker entries, sorted as friendsByName sorts them; the
// blocker's answer becomes the note.
QList<PickItem> friendItems(QList<FriendPtr> friends, const PickBlocker& blocker = {});

// Whether the search shows the item: an empty query shows all, else the
// lower-cased label holds the trimmed, lower-cased query.
bool pickItemMatches(const PickItem& item, const QString& search);

}  // namespace velaro::app
