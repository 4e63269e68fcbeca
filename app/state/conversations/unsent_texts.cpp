#include "state/conversations/unsent_texts.h"

#include "models/message_json.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

models::Json unsentTextToJson(const UnsentText& text) {
  models::Json json{{"message", models::messageToJson(text.copy)}};
  if (!text.friendSid.isEmpty()) json["friend"] = text.friendSid.toStdString();
  if (!text.groupGid.isEmpty()) json["group"] = text.groupGid.toStdString();
  if (!text.inner.isEmpty()) json["inner"] = models::base64Url(text.inner);
  if (text.linkAuth) json["linkAuth"] = models::linkAuthToJson(*text.linkAuth);
  if (text.pin) json["pin"] = true;
  json["sentMs"] = text.sentMs;
  if (!text.refusal.isEmpty()) json["refusal"] = text.refusal.toStdString();
  return json;
}

UnsentText unsentTextFromJson(const models::Json& json) {
  models::requireObject(json);
  UnsentText text{.copy = models::messageFromJson(json.at("message")), .sentMs = models::integerOf(json.at("sentMs"))};
  if (const models::Json* contact = models::presentValue(json, "friend")) text.friendSid = models::textOf(*contact);
  if (const models::Json* group = models::presentValue(json, "group")) text.groupGid = models::textOf(*group);
  if (const models::Json* inner = models::presentValue(json, "inner")) text.inner = models::bytesFromBase64Url(*inner);
  if (text.friendSid.isEmpty() == text.groupGid.isEmpty()) throw models::JsonError(models::JsonError::Kind::format, "neither a friend nor a group");
  if (const models::Json* auth = models::presentValue(json, "linkAuth")) text.linkAuth = models::linkAuthFromJson(*auth);
  if (const models::Json* pin = models::presentValue(json, "pin")) text.pin = models::boolOf(*pin);
  if (const models::Json* refusal = models::presentValue(json, "refusal")) text.refusal = models::textOf(*refusal);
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
  if (!list || !list->is_array()) return texts;
  for (const models::Json& entry : *list) {
    try {
      texts.append(unsentTextFromJson(entry));
    } catch (...) {
      relayLog(QStringLiteral("load unsent text failed: ") + logType(std::current_exception()));
    }
  }
  return texts;
}

}  // namespace velaro::app
