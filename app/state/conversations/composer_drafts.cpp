/*
 * Builds the prefixed keys that drafts are held under and converts the draft map to and from a
 * JSON object inside a "drafts" member.
 */
#include "state/conversations/composer_drafts.h"

namespace velaro::app {

QString chatDraftKey(const QString& sid, const QString& noticeId) {
  // The prefixes keep the kinds of conversation apart even when their ids are equal. SID "A" with
  // notice "n1" gives "notice:A/n1", without a notice "chat:A".
  return noticeId.isEmpty() ? QStringLiteral("chat:") + sid : QStringLiteral("notice:") + sid + u'/' + noticeId;
}

QString groupDraftKey(const QString& gid) { return QStringLiteral("group:") + gid; }

QString broadcastDraftKey(const QString& broadcastId) { return QStringLiteral("broadcast:") + broadcastId; }

models::Json composerDraftsToJson(const ComposerDrafts& drafts) {
  models::Json list = models::Json::object();
  for (auto draft = drafts.cbegin(); draft != drafts.cend(); ++draft)
    list[draft.key().toStdString()] = draft.value().toStdString();
  return models::Json{{"drafts", std::move(list)}};
}

ComposerDrafts composerDraftsFromJson(const models::Json& json) {
  ComposerDrafts drafts;
  const models::Json* list = models::presentValue(json, "drafts");
  // A list that is missing or not an object reads as no drafts, not as an error.
  if (!list || !list->is_object()) return drafts;
  for (const auto& [key, text] : list->items()) {
    if (text.is_string()) drafts.insert(QString::fromStdString(key), models::textOf(text));
  }
  return drafts;
}

}  // namespace velaro::app
