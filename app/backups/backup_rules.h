#pragma once

#include <QString>

#include "models/message.h"
#include "models/thread.h"

// What a chat backup takes from a chat and how it names it.
namespace velaro::app {

// Not a system message, not recalled or burned, no burn time, not PIN-sealed.
bool backupable(const models::Message& message);

// A backed-up chat as it is listed in its backup.
struct BackupPeer {
  QString peer;      // the friend's SID, or "g:" and the gid of a group
  QString name;      // the group's name, or the friend's display name
  QString peerNote;  // our note for the friend; empty for a group
};

// A thread that is neither a conversation nor a group gives std::invalid_argument.
BackupPeer backupPeerOf(const models::Thread& thread);

}  // namespace velaro::app
