#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "bindings/messaging.h"

// The relay envelope of one 1:1 message: the sealed record of the core with
// the message id and the sealing time, as the JSON the relay stores and
// hands to the recipient's socket.
namespace velaro::app::messaging {

using Json = nlohmann::ordered_json;

enum class PushKind { msg, voice, video, end };

QString pushKindName(PushKind kind);

struct Envelope {
  QString id;
  std::int64_t ts = 0;  // sealing time, Unix seconds; bound into the seal
  Sealed sealed;
  QString keyIdText;  // as received; own key ids are compared with it as text
  std::optional<PushKind> push;
};

// Keys in the order id, ts, key_id, eph, nonce, ct, push; no "push" key at
// all without a push kind.
Json envelopeJson(const Envelope& envelope);

// An inbox item that cannot be read as an envelope; permanent.
class BadEnvelope : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The envelope of an inbox item ("msg" payload: the envelope plus "to").
// Throws BadEnvelope for a missing or mistyped field, bad base64url or an id
// that is not of the form message ids have. Read from the socket's frame as
// parsed, or from an envelope of ours.
Envelope readEnvelope(const nlohmann::json& item);
Envelope readEnvelope(const Json& item);

// An optional text member of an item: none when absent or not a text.
std::optional<QString> textMember(const nlohmann::json& object, const char* key);
std::optional<QString> textMember(const Json& object, const char* key);

}  // namespace velaro::app::messaging
