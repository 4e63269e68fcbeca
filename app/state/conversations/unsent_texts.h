#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/enum_texts.h"
#include "models/json_codec.h"
#include "models/message.h"

// The non-media sends of 1:1 chats and groups on their way to the relay.
// Each is kept on disk from before its request goes out until the relay
// answers, so that a crash or a relay out of reach loses none of them; a later
// attempt posts it again with the same id, which the relay and the friend take
// once.
namespace velaro::app {

// A message with a copy in its chat (a text, a PIN-sealed text), or a command
// on a message or a person, which has none.
enum class UnsentKind { message, nudge, edit, recall, pin, reaction };

// What a command says: the message it acts on (a group nudge: the member
// nudged), the edit's new text or the reaction, and whether the pin or the
// reaction is set or taken back.
struct UnsentCommand {
  QString target;
  QString text;
  bool on = false;
};

struct UnsentText {
  UnsentKind kind = UnsentKind::message;
  QString id;            // the envelope's id, which is also the copy's
  QString friendSid;     // a 1:1 send: to this friend
  QString groupGid;      // a group send: into this group
  models::Message copy;  // a message: the local copy
  UnsentCommand command;
  std::optional<LinkAuthInfo> linkAuth;
  QByteArray inner;  // a group send: its inner message, built for the id
  bool pin = false;         // a message pinned on send
  std::int64_t sentMs = 0;  // the send time the inner message carries
  QString refusal;          // why a later attempt was refused; empty while it may still go
  // The relay took it; it is kept until the copy is in the chat's log.
  bool delivered = false;
};

}  // namespace velaro::app

template <>
struct velaro::app::models::EnumTexts<velaro::app::UnsentKind> {
  static constexpr std::array values{
      std::pair{UnsentKind::message, "message"}, std::pair{UnsentKind::nudge, "nudge"},
      std::pair{UnsentKind::edit, "edit"},       std::pair{UnsentKind::recall, "recall"},
      std::pair{UnsentKind::pin, "pin"},         std::pair{UnsentKind::reaction, "reaction"}};
};

namespace velaro::app {

models::Json unsentTextsToJson(const QList<UnsentText>& texts);
// An entry that does not read is skipped, so one bad entry costs no other.
QList<UnsentText> unsentTextsFromJson(const models::Json& json);

}  // namespace velaro::app
