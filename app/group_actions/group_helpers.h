#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <optional>

#include "chat/avatars.h"
#include "models/accounts.h"
#include "models/groups.h"
#include "models/message.h"
#include "state/app_state.h"

// Small rules every group screen shares: whether a group can still be used,
// whether a member's message is blocked, what a forward of one carries, and
// the texts of a group's state.
namespace velaro::app {

// Not dropped from this device and active: only such a group sends,
// replies, reacts, pins, recalls and votes.
bool groupUsable(const models::Group& group);

// An incoming message whose sender the account has blocked.
bool blockedInGroup(const models::SubAccount& account, const models::Message& message);

// Why an unusable group can no longer be used; none for an active one.
std::optional<QString> groupStatusNote(const models::Group& group);

// The group's line in lists: the last message with its mentions as names,
// after its sender's name when a member sent it.
QString groupPreview(const AppState& state, const AccountPtr& account, const GroupPtr& group);

// What a group message is when it is forwarded: a message with media, a
// place or a card goes whole; any other becomes only its text as the
// reader sees it (the plain text given), keeping its id, side and time.
models::Message groupForwardCopy(const models::Message& message, const QString& plainText);

// "单群主群" or "普通群".
QString groupTypeName(bool single);

// "操作失败：" and the failure's display text.
QString groupActionError(const std::exception_ptr& failure);
QString groupActionError(const QString& reason);

// Month/day hour:minute in local time, e.g. "3/7 09:05".
QString shortDateTime(std::int64_t unixSeconds);

// The small tag after a group's name.
QString groupTagText();
inline constexpr unsigned kGroupTagColor = 0xFF2D6CDF;

// The group's avatar: its gid's colour with its name's letter, drawn as a
// rounded square.
chat::AvatarFace groupAvatar(const models::Group& group);

}  // namespace velaro::app
