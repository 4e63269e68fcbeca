/*
 * Selects the messages a backup takes and names the chat they belong to.
 */
#include "backups/backup_rules.h"

#include <stdexcept>

#include "l10n/localisation.h"
#include "models/friends.h"
#include "models/groups.h"

namespace velaro::app {

bool backupable(const models::Message& message) {
  // Any positive burn time excludes a message: a burnTtl() of 30 fails, 0 passes.
  return !message.system() && !message.recalled() && !message.burned() && message.burnTtl() <= 0 &&
         !message.sealed() && message.pinHint().isEmpty();
}

BackupPeer backupPeerOf(const models::Thread& thread) {
  if (const auto* group = dynamic_cast<const models::Group*>(&thread)) {
    return {group->storeKey(), group->name, {}};
  }
  if (const auto* conversation = dynamic_cast<const models::Conversation*>(&thread)) {
    // The peer is dereferenced unchecked, so a conversation must have one.
    const models::Friend& peer = *conversation->peer;
    return {peer.sid, peer.displayName(t(QStringLiteral("未知用户"))), peer.note};
  }
  throw std::invalid_argument("not a chat");
}

}  // namespace velaro::app
