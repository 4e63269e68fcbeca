/*
 * Writes a conversation as one JSON object and reads it back through the same key list, so that
 * both directions cover the same fields. The friend stays outside that list: only its SID is
 * stored, and the caller's friend list turns it back into a pointer.
 */
#include "models/thread_json.h"

#include <algorithm>

namespace velaro::app::models {

namespace {

// After "peer", which binds the entry to its friend.
constexpr auto conversationKeys = std::tuple{
    threadKeys::unread,
    threadKeys::hk,
    threadKeys::prevHk,
    key<WhenAboveZero>("burnTtl", &Conversation::burnTtl),
    key<WhenNotEmpty>("noticeUnread", &Conversation::noticeUnread),
    threadKeys::pins,
    threadKeys::pinsEarly,
    threadKeys::reactions,
    key<WhenNotEmpty>("editsEarly", &Conversation::editsEarly),
};

constexpr auto peerKey = "peer";

}  // namespace

Json conversationToJson(const Conversation& conversation) {
  Json out = Json::object();
  // peer must be set, as it is dereferenced here.
  writeValue<Required>(out, peerKey, conversation.peer->sid);
  writeKeys(out, conversation, conversationKeys);
  return out;
}

std::shared_ptr<Conversation> conversationFromJson(const Json& json,
                                                   const QList<std::shared_ptr<Friend>>& friends) {
  QString sid;
  readValue<Required>(json, peerKey, sid);
  const auto found = std::ranges::find_if(friends, [&](const auto& contact) { return contact->sid == sid; });
  if (found == friends.end()) return nullptr;
  // The friend has to be found first, because the conversation is built around it before the other
  // keys are read in.
  auto conversation = std::make_shared<Conversation>(*found);
  readKeys(json, *conversation, conversationKeys);
  return conversation;
}

}  // namespace velaro::app::models
