#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/secret_bytes.h"
#include "models/json_codec.h"
#include "models/message.h"
#include "models/ordered_map.h"
#include "models/times.h"

namespace velaro::app::models {

// One backed-up chat.
struct BackupThread {
  QString peer;      // the friend's SID, or "g:" and the gid of a group
  QString name;      // the chat's name at backup time
  QString peerNote;  // the friend's note; empty for a group
  std::int64_t count = 0;
  OrderedSet<QString> blobs;               // media blobs the backup keeps
  std::optional<QList<Message>> messages;  // filled on first use; memory only
};

// Chats of another sub-account of the same identity, kept in this one.
struct ChatBackup {
  QString id;
  QString sourceUid;
  QString sourceSid;
  QString sourceName;
  QString sourceNote;
  SecretBytes key;  // seals the backup's message logs
  Time updatedAt{};
  QList<BackupThread> threads;
  // The peer of the chat whose messages are on their way into the backup:
  // set before the first one is written, cleared once the source's log no
  // longer holds them.
  std::optional<QString> moving;

  // The number of backed-up messages.
  std::int64_t count() const;
};

Json backupToJson(const ChatBackup& backup);
ChatBackup backupFromJson(const Json& json);

template <>
struct Codec<ChatBackup> : FunctionCodec<ChatBackup, backupToJson, backupFromJson> {};

}  // namespace velaro::app::models
