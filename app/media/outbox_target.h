#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "models/accounts.h"
#include "models/json_codec.h"

// Where a queued file goes: a friend's chat (or one of its notice threads),
// a group or a broadcast list.
namespace velaro::app::media {

struct FriendTarget {
  std::shared_ptr<models::Friend> contact;
  QString noticeId;  // empty for the plain chat
  QString replyId;   // empty for none
};

struct GroupTarget {
  std::shared_ptr<models::Group> group;
  QString replyId;
};

struct BroadcastTarget {
  models::Broadcast broadcast;
};

using OutboxTarget = std::variant<FriendTarget, GroupTarget, BroadcastTarget>;

// The key that names the target's conversation for the account.
QString convKey(const OutboxTarget& target, const models::SubAccount& account);
QString replyIdOf(const OutboxTarget& target);

// The reply id is not part of the saved form; the entry carries it.
models::Json targetToJson(const OutboxTarget& target);
// None when the friend, group or broadcast list is gone, or the object is
// not a target.
std::optional<OutboxTarget> targetFromJson(const models::SubAccount& account, const models::Json& json);

}  // namespace velaro::app::media
