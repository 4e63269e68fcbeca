/*
 * Turns an envelope into the JSON object the relay carries and reads one back, with the binary
 * fields as base64url text in both directions. The reading is written once as templates, since the
 * socket's frame and our own envelopes are two different nlohmann types, and the public overloads
 * only pick the type. The first field that does not fit ends the read with BadEnvelope, so a
 * half-filled envelope never reaches the caller.
 */
#include "services/messaging/envelope.h"

#include "models/base64url.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::messaging {

namespace {

std::string b64(const QByteArray& bytes) { return models::toBase64Url(bytes).toStdString(); }

template <class J>
const std::string* textOf(const J& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  // get_ptr gives null for a value that is not a string, so a missing member and one of the wrong
  // type look the same to callers.
  return found == object.end() ? nullptr : found->template get_ptr<const typename J::string_t*>();
}

// Decoded from the item's own text: no copy of it as a QString on the way.
template <class J>
QByteArray envelopeBytes(const J& item, const char* key) {
  const std::string* text = textOf(item, key);
  if (!text) throw BadEnvelope(std::string("envelope without ") + key);
  auto bytes = models::fromBase64Url(QByteArrayView(text->data(), static_cast<qsizetype>(text->size())));
  if (!bytes) throw BadEnvelope(std::string("bad base64url in ") + key);
  return std::move(*bytes);
}

template <class J>
std::optional<QString> textMemberOf(const J& object, const char* key) {
  const std::string* text = textOf(object, key);
  if (!text) return std::nullopt;
  return QString::fromStdString(*text);
}

// A "push" member is not read back; the field stays empty in the result.
template <class J>
Envelope readEnvelopeOf(const J& item) {
  Envelope envelope;
  const auto id = textMemberOf(item, "id");
  if (!id) throw BadEnvelope("envelope without id");
  if (!isUuidV7Text(*id)) throw BadEnvelope("envelope id is not a message id");
  envelope.id = *id;
  // The id was found above, so the item is known to be an object here. A ts such as 5.0 is
  // refused, because it parses as a float.
  const auto ts = item.find("ts");
  if (ts == item.end() || !ts->is_number_integer()) throw BadEnvelope("envelope without ts");
  envelope.ts = ts->template get<std::int64_t>();
  envelope.sealed.key_id = envelopeBytes(item, "key_id");
  // envelopeBytes has thrown by now unless key_id is a text, so the optional holds a value.
  envelope.keyIdText = *textMemberOf(item, "key_id");
  envelope.sealed.eph = envelopeBytes(item, "eph");
  envelope.sealed.nonce = envelopeBytes(item, "nonce");
  envelope.sealed.ct = envelopeBytes(item, "ct");
  return envelope;
}

}  // namespace

QString pushKindName(PushKind kind) {
  switch (kind) {
    case PushKind::msg:
      return QStringLiteral("msg");
    case PushKind::voice:
      return QStringLiteral("voice");
    case PushKind::video:
      return QStringLiteral("video");
    case PushKind::end:
      return QStringLiteral("end");
  }
  // Reached only by a value outside the enumerators.
  return {};
}

Json envelopeJson(const Envelope& envelope) {
  Json json = Json::object();
  json["id"] = envelope.id.toStdString();
  json["ts"] = envelope.ts;
  json["key_id"] = b64(envelope.sealed.key_id);
  json["eph"] = b64(envelope.sealed.eph);
  json["nonce"] = b64(envelope.sealed.nonce);
  json["ct"] = b64(envelope.sealed.ct);
  if (envelope.push) json["push"] = pushKindName(*envelope.push).toStdString();
  return json;
}

std::optional<QString> textMember(const nlohmann::json& object, const char* key) {
  return textMemberOf(object, key);
}

std::optional<QString> textMember(const Json& object, const char* key) { return textMemberOf(object, key); }

Envelope readEnvelope(const nlohmann::json& item) { return readEnvelopeOf(item); }

Envelope readEnvelope(const Json& item) { return readEnvelopeOf(item); }

}  // namespace velaro::app::messaging
