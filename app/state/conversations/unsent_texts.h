#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/json_codec.h"
#include "models/message.h"

// The texts of 1:1 chats and groups on their way to the relay. Each is kept
// on disk from before its request goes out until the relay answers, so that a
// crash or a relay out of reach loses none of them; a later attempt posts it
// again with the same id, which the relay and the friend take once.
namespace velaro::app {

struct UnsentText {
  QString friendSid;     // a 1:1 text: to this friend
  QString groupGid;      // a group text: into this group
  models::Message copy;  // the local copy; its id is the envelope's
  std::optional<LinkAuthInfo> linkAuth;
  QByteArray inner;  // a group text: its inner message, built for the copy's id
  bool pin = false;         // pinned on send
  std::int64_t sentMs = 0;  // the send time the inner message carries
  QString refusal;          // why a later attempt was refused; empty while it may still go
};

models::Json unsentTextsToJson(const QList<UnsentText>& texts);
// An entry that does not read is skipped, so one bad entry costs no other.
QList<UnsentText> unsentTextsFromJson(const models::Json& json);

}  // namespace velaro::app
