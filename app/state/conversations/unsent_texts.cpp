/*
 * Turns the list of unsent sends into JSON and back. An entry holds either a message with its
 * whole copy or a command with its target, followed by the fields both share. Most optional values
 * are written only when set, and the reader leaves absent ones at their defaults. A malformed
 * entry throws while it is read, and the list reader catches that entry by entry.
 */
#include "state/conversations/unsent_texts.h"

#include "models/message_json.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

models::Json unsentTextToJson(const UnsentText& text) {
  models::Json json{{"id", text.id.toStdString()}};
  // A message is written without a "kind", and the reader takes an entry without one as a message.
  // The other kinds must name theirs.
  if (text.kind == UnsentKind::message) {
    json["message"] = models::messageToJson(text.copy);
  } else {
    json["kind"] = models::Codec<UnsentKind>::write(text.kind);
    json["target"] = text.command.target.toStdString();
    if (!text.command.text.isEmpty()) json["text"] = text.command.text.toStdString();
    if (text.command.on) json["on"] = true;
  }
  if (!text.friendSid.isEmpty()) json["friend"] = text.friendSid.toStdString();
  if (!text.groupGid.isEmpty()) json["group"] = text.groupGid.toStdString();
  if (!text.inner.isEmpty()) json["inner"] = models::base64Url(text.inner);
  if (text.linkAuth) json["linkAuth"] = models::linkAuthToJson(*text.linkAuth);
  if (text.pin) json["pin"] = true;
  // Written even when 0, because the reader fetches it with at(), which throws when the member is
  // missing.
  json["sentMs"] = text.sentMs;
  if (!text.refusal.isEmpty()) json["refusal"] = text.refusal.toStdString();
  if (text.delivered) json["delivered"] = true;
  return json;
}

UnsentText unsentTextFromJson(const models::Json& json) {
  models::requireObject(json);
  UnsentText text{.kind = models::enumAt<UnsentKind>(json, "kind").value_or(UnsentKind::message),
                  .sentMs = models::integerOf(json.at("sentMs"))};
  if (text.kind == UnsentKind::message) {
    text.copy = models::messageFromJson(json.at("message"));
    // The id is taken from the copy and not from the "id" member, so after loading the two are
    // equal.
    text.id = text.copy.id();
  } else {
    text.id = models::textOf(json.at("id"));
    text.command.target = models::textOf(json.at("target"));
    if (const models::Json* said = models::presentValue(json, "text")) text.command.text = models::textOf(*said);
    if (const models::Json* on = models::presentValue(json, "on")) text.command.on = models::boolOf(*on);
  }
  if (const models::Json* contact = models::presentValue(json, "friend")) text.friendSid = models::textOf(*contact);
  if (const models::Json* group = models::presentValue(json, "group")) text.groupGid = models::textOf(*group);
  if (const models::Json* inner = models::presentValue(json, "inner")) text.inner = models::bytesFromBase64Url(*inner);
  // Exactly one of the two must be set. The emptiness tests are equal when both are empty or both
  // are filled, and either case rejects the entry.
  if (text.friendSid.isEmpty() == text.groupGid.isEmpty()) throw models::JsonError(models::JsonError::Kind::format, "neither a friend nor a group");
  if (const models::Json* auth = models::presentValue(json, "linkAuth")) text.linkAuth = models::linkAuthFromJson(*auth);
  if (const models::Json* pin = models::presentValue(json, "pin")) text.pin = models::boolOf(*pin);
  if (const models::Json* refusal = models::presentValue(json, "refusal")) text.refusal = models::textOf(*refusal);
  if (const models::Json* delivered = models::presentValue(json, "delivered")) text.delivered = models::boolOf(*delivered);
  return text;
}

}  // namespace

models::Json unsentTextsToJson(const QList<UnsentText>& texts) {
  models::Json list = models::Json::array();
  for (const UnsentText& text : texts) list.push_back(unsentTextToJson(text));
  return models::Json{{"texts", std::move(list)}};
}

QList<UnsentText> unsentTextsFromJson(const models::Json& json) {
  QList<UnsentText> texts;
  const models::Json* list = models::presentValue(json, "texts");
  // Without a list there is nothing to load, so this gives an empty result and does not throw.
  if (!list || !list->is_array()) return texts;
  for (const models::Json& entry : *list) {
    try {
      texts.append(unsentTextFromJson(entry));
    } catch (...) {
      // The entry is logged and left out, so a file written from this result no longer holds it.
      relayLog(QStringLiteral("load unsent text failed: ") + logType(std::current_exception()));
    }
  }
  return texts;
}

}  // namespace velaro::app
