#include "state/conversations/unsent_texts.h"

#include "models/message_json.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

models::Json unsentTextToJson(const UnsentText& text) {
  models::Json json{{"friend", text.friendSid.toStdString()}, {"message", models::messageToJson(text.copy)}};
  if (text.linkAuth) json["linkAuth"] = models::linkAuthToJson(*text.linkAuth);
  if (text.pin) json["pin"] = true;
  json["sentMs"] = text.sentMs;
  if (!text.refusal.isEmpty()) json["refusal"] = text.refusal.toStdString();
  return json;
}

UnsentText unsentTextFromJson(const models::Json& json) {
  models::requireObject(json);
  UnsentText text{.friendSid = models::textOf(json.at("friend")),
                  .copy = models::messageFromJson(json.at("message")),
                  .sentMs = models::integerOf(json.at("sentMs"))};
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
