#include "models/thread.h"

#include <algorithm>
#include <array>

#include "models/friends.h"

namespace velaro::app::models {

namespace {

// The quick reactions, in the order they are listed.
const std::array<QString, 6> quickReactions{QStringLiteral("OK"),     QStringLiteral("👍"),
                                            QStringLiteral("GOT IT"), QStringLiteral("🤝"),
                                            QStringLiteral("😭"),      QStringLiteral("😊")};

template <class Mark>
bool storeIfAfter(OrderedMap<QString, Mark>& marks, const QString& key, const Mark& mark) {
  if (const Mark* stored = marks.find(key); stored && !mark.isAfter(*stored)) return false;
  marks.insertOrAssign(key, mark);
  return true;
}

}  // namespace

const QList<Message>& Thread::messages() const {
  if (held_) readHeld();
  return messages_;
}

QList<Message>& Thread::messages() {
  if (held_) readHeld();
  return messages_;
}

void Thread::holdRecords(MessageRecords records, RecordFault fault) {
  // Messages already here come first; with them, or with records already
  // held, the records are read at once.
  if (!messages_.isEmpty() || held_) {
    messages().append(messagesFromRecords(records, fault));
    return;
  }
  if (records.isEmpty()) return;
  QList<Message> key = keyMessagesFromRecords(records);
  held_ = std::make_unique<Held>(Held{.records = std::move(records), .fault = std::move(fault), .key = std::move(key)});
}

void Thread::readHeld() const {
  const std::unique_ptr<Held> held = std::move(held_);
  messages_ = messagesFromRecords(held->records, held->fault);
}

bool Thread::applyPin(const QString& messageId, const PinMark& mark) {
  return storeIfAfter(pins, messageId, mark);
}

bool Thread::applyReaction(const QString& messageId, const QString& reaction, const QString& sid,
                           const ReactionMark& mark) {
  return storeIfAfter(reactions[messageId][reaction], sid, mark);
}

Thread::ReactionList Thread::reactionsOf(const QString& messageId) const {
  ReactionList listed;
  const auto* byReaction = reactions.find(messageId);
  if (!byReaction) return listed;
  for (const QString& reaction : quickReactions) {
    const auto* bySid = byReaction->find(reaction);
    if (!bySid) continue;
    QList<QString> sids;
    for (const auto& [sid, mark] : *bySid) {
      if (mark.on) sids.append(sid);
    }
    if (!sids.isEmpty()) listed.append({reaction, sids});
  }
  return listed;
}

QList<Message> Thread::pinned() const {
  QList<std::pair<QString, PinMark>> on;
  for (const auto& [id, mark] : pins) {
    if (mark.on) on.append({id, mark});
  }
  std::ranges::stable_sort(on, [](const auto& a, const auto& b) { return a.second.isAfter(b.second); });
  QList<Message> messagesPinned;
  for (const auto& [id, mark] : on.first(std::min(on.size(), maxPinned))) {
    for (const Message& message : messages()) {
      if (message.id() == id) messagesPinned.append(message);
    }
  }
  return messagesPinned;
}

bool Thread::isPinned(const QString& messageId) const {
  return std::ranges::any_of(pinned(), [&](const Message& message) { return message.id() == messageId; });
}

QList<std::pair<QString, Message>> Conversation::notices() const {
  OrderedMap<QString, Message> lastByNotice;
  for (const Message& message : keyMessages()) {
    if (message.isNotice()) lastByNotice.insertOrAssign(message.notice(), message);
  }
  QList<std::pair<QString, Message>> listed;
  for (const auto& [notice, message] : lastByNotice) listed.append({notice, message});
  std::ranges::stable_sort(listed,
                           [](const auto& a, const auto& b) { return a.second.at() > b.second.at(); });
  return listed;
}

QString Conversation::storeKey() const { return peer->sid; }

}  // namespace velaro::app::models
