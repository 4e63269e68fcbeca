#include "services/messaging/envelope.h"

#include "models/base64url.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::messaging {

namespace {

std::string b64(const QByteArray& bytes) { return models::toBase64Url(bytes).toStdString(); }

QByteArray envelopeBytes(const Json& item, const char* key) {
  const auto text = textMember(item, key);
  if (!text) throw BadEnvelope(std::string("envelope without ") + key);
  auto bytes = models::fromBase64Url(text->toUtf8());
  if (!bytes) throw BadEnvelope(std::string("bad base64url in ") + key);
  return std::move(*bytes);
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

std::optional<QString> textMember(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

Envelope readEnvelope(const Json& item) {
  Envelope envelope;
  const auto id = textMember(item, "id");
  if (!id) throw BadEnvelope("envelope without id");
  if (!isUuidV7Text(*id)) throw BadEnvelope("envelope id is not a message id");
  envelope.id = *id;
  const auto ts = item.find("ts");
  if (ts == item.end() || !ts->is_number_integer()) throw BadEnvelope("envelope without ts");
  envelope.ts = ts->get<std::int64_t>();
  envelope.sealed.key_id = envelopeBytes(item, "key_id");
  envelope.keyIdText = *textMember(item, "key_id");
  envelope.sealed.eph = envelopeBytes(item, "eph");
  envelope.sealed.nonce = envelopeBytes(item, "nonce");
  envelope.sealed.ct = envelopeBytes(item, "ct");
  return envelope;
}

}  // namespace velaro::app::messaging
