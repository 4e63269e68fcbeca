#pragma once

#include <QList>
#include <QString>

#include "models/message.h"
#include "models/times.h"
#include "state/app_state.h"

namespace velaro::app {

// A destination of a forward: a friend or a group, never both.
struct ForwardTarget {
  FriendPtr contact;
  GroupPtr group;

  // The friend's SID or the group's gid.
  QString key() const;
  // The friend's display name or the group's name.
  QString name() const;
};

// The targets' friends and groups, each in target order: a forward serves
// the friends first.
struct TargetsByKind {
  QList<FriendPtr> friends;
  QList<GroupPtr> groups;
};
TargetsByKind byKind(const QList<ForwardTarget>& targets);

// The connected, unblocked friends and the active groups, the chat with the
// newest message first; chats without messages last, by lower-cased name.
// Only private messages date a friend: notice threads do not count.
QList<ForwardTarget> forwardTargets(const models::SubAccount& account);

// What forwarding an address from a chat's link list sends: a plain text
// message of mine (no link flag), made now.
models::Message linkForwardMessage(const QString& address, models::Time now);

}  // namespace velaro::app
