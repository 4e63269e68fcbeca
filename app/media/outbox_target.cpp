/*
 * Names a target in two forms: a text key that groups entries by conversation, and a small JSON
 * object with a kind and ids. Reading the JSON back searches the account's current lists, so the
 * result points at live friends and groups rather than at saved copies of them. The kind words
 * written and read here must stay in step.
 */
#include "media/outbox_target.h"

#include <algorithm>

namespace velaro::app::media {
namespace {

// Joins one lambda per target type into a single visitor. std::visit needs a match for every
// alternative, so a new target type fails to compile until each visit handles it.
template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

QString textAt(const models::Json& object, const char* key) {
  const models::Json* value = models::presentValue(object, key);
  return value && value->is_string() ? models::textOf(*value) : QString();
}

}  // namespace

// The uid keeps sub-accounts apart and the letter keeps kinds apart, so a friend and a group with
// equal ids do not collide. For uid "u1", friend "s2" and notice "n3" the key is "u1/n:s2:n3";
// without a notice it is "u1/f:s2".
QString convKey(const OutboxTarget& target, const models::SubAccount& account) {
  const QString conversation = std::visit(
      Overloaded{[](const FriendTarget& to) {
                   return to.noticeId.isEmpty() ? QStringLiteral("f:") + to.contact->sid
                                                : QStringLiteral("n:%1:%2").arg(to.contact->sid, to.noticeId);
                 },
                 [](const GroupTarget& to) { return QStringLiteral("g:") + to.group->gid; },
                 [](const BroadcastTarget& to) { return QStringLiteral("b:") + to.broadcast.id; }},
      target);
  return account.keys.uid + QLatin1Char('/') + conversation;
}

QString replyIdOf(const OutboxTarget& target) {
  return std::visit(Overloaded{[](const FriendTarget& to) { return to.replyId; },
                               [](const GroupTarget& to) { return to.replyId; },
                               [](const BroadcastTarget&) { return QString(); }},
                    target);
}

models::Json targetToJson(const OutboxTarget& target) {
  return std::visit(Overloaded{[](const FriendTarget& to) {
                                 return models::Json{{"kind", "friend"},
                                                     {"id", to.contact->sid.toStdString()},
                                                     {"notice", to.noticeId.toStdString()}};
                               },
                               [](const GroupTarget& to) {
                                 return models::Json{{"kind", "group"}, {"id", to.group->gid.toStdString()}};
                               },
                               [](const BroadcastTarget& to) {
                                 return models::Json{{"kind", "broadcast"}, {"id", to.broadcast.id.toStdString()}};
                               }},
                    target);
}

std::optional<OutboxTarget> targetFromJson(const models::SubAccount& account, const models::Json& json) {
  if (!json.is_object()) return std::nullopt;
  const QString id = textAt(json, "id");
  const QString kind = textAt(json, "kind");
  if (kind == u"friend") {
    const auto found = std::ranges::find_if(account.friends, [&](const auto& contact) { return contact->sid == id; });
    if (found == account.friends.end()) return std::nullopt;
    // The notice id is taken as saved, without a check that the thread exists. The reply id stays
    // empty here.
    return FriendTarget{*found, textAt(json, "notice"), {}};
  }
  if (kind == u"group") {
    const auto found = std::ranges::find_if(account.groups, [&](const auto& group) { return group->gid == id; });
    if (found == account.groups.end()) return std::nullopt;
    return GroupTarget{*found, {}};
  }
  if (kind == u"broadcast") {
    const auto found = std::ranges::find_if(account.broadcasts, [&](const auto& list) { return list.id == id; });
    if (found == account.broadcasts.end()) return std::nullopt;
    // A broadcast list is copied by value, unlike friends and groups, so later edits to the
    // account's list do not reach this target.
    return BroadcastTarget{*found};
  }
  return std::nullopt;
}

}  // namespace velaro::app::media
