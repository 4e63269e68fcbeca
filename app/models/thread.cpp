/*
 * Keeps a chat's messages in memory while older ones may wait unread in its log, and works out
 * pins, reactions and notices from stored marks and key messages. Lookups that miss and calls for
 * the full list go through readOlder, which puts pages in front and lets go of the log once it is
 * done. Const methods do this too, so references and pointers into the list do not outlast a read.
 */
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

// A mark that is not after the stored one is refused, so marks arriving out of order still end at
// the latest.
template <class Mark>
bool storeIfAfter(OrderedMap<QString, Mark>& marks, const QString& key, const Mark& mark) {
  if (const Mark* stored = marks.find(key); stored && !mark.isAfter(*stored)) return false;
  marks.insertOrAssign(key, mark);
  return true;
}

// Messages read at a time while looking for one by its id.
constexpr qsizetype kFindPage = 200;

}  // namespace

const QList<Message>& Thread::messages() const {
  if (older_) readAll();
  return messages_;
}

QList<Message>& Thread::messages() {
  if (older_) readAll();
  // The caller may change the list, so the index goes now. It is not dropped again for later
  // changes through the same reference: fetch the list anew after a find().
  byId_.reset();
  return messages_;
}

void Thread::holdHistory(std::unique_ptr<OlderRecords> older, const QList<PlacedRecord>& key, RecordFault fault) {
  if (older->done()) return;
  if (!messages_.isEmpty() || older_) {
    // Messages already here come first.
    QList<Message> history;
    while (hk && !older->done()) {
      // Pages come newest first, so each goes before those gathered: 4, 5 and then 1 to 3 give 1
      // to 5. The added 1 keeps the request above zero when the summary counts nothing left.
      QList<Message> page = messagesFromRecords(older->read(*hk, older->left() + 1), fault);
      page.append(std::move(history));
      history = std::move(page);
    }
    messages().append(std::move(history));
    return;
  }
  auto held = std::make_unique<Older>(Older{.records = std::move(older), .fault = std::move(fault), .key = {}, .keyMessages = {}});
  for (const PlacedRecord& record : key) {
    // A record that does not read is reported when its page is read.
    try {
      held->key.append({record.at, messageFromRecord(record.text)});
    } catch (const std::exception&) {
    }
  }
  older_ = std::move(held);
}

qsizetype Thread::readOlder(qsizetype count) const {
  if (!older_ || count <= 0) return 0;
  const qsizetype before = messages_.size();
  // A thread without its key has no log to read from.
  if (hk) {
    QList<Message> read = messagesFromRecords(older_->records->read(*hk, count), older_->fault);
    messages_.reserve(messages_.size() + read.size());
    // Prepending backwards keeps log order: 3, 4 read before 5 go in as 4, then 3.
    for (auto it = read.rbegin(); it != read.rend(); ++it) messages_.prepend(std::move(*it));
    byId_.reset();
  }
  if (!hk || older_->records->done()) {
    older_.reset();
  } else {
    // The unread end has moved, so the cached selection no longer fits.
    older_->keyMessages.reset();
  }
  return messages_.size() - before;
}

void Thread::readAll() const {
  while (older_) readOlder(std::max<qsizetype>(older_->records->left(), 1));
}

void Thread::append(Message message) {
  messages_.append(std::move(message));
  // Extending the index spares a rebuild; a repeated id now points to the newer message.
  if (byId_) byId_->insert(messages_.last().id(), messages_.size() - 1);
  if (older_) older_->keyMessages.reset();
}

void Thread::takeBack(const QString& id) {
  for (qsizetype i = messages_.size() - 1; i >= 0; --i) {
    if (messages_[i].id() == id) {
      messages_.remove(i);
      // Later positions have shifted, and an earlier message with the same id may now be the
      // newest.
      byId_.reset();
      break;
    }
  }
  if (older_) older_->keyMessages.reset();
}

// Looks in memory first, then reads a page and tries again, until the id turns up or the log rules
// it out. The pointer leads into messages_, so use it before anything reads, adds or removes
// messages.
const Message* Thread::find(const QString& id) const {
  for (;;) {
    if (!byId_) {
      byId_.emplace();
      byId_->reserve(messages_.size());
      // The newer of two with one id wins.
      for (qsizetype i = 0; i < messages_.size(); ++i) byId_->insert(messages_[i].id(), i);
    }
    if (const auto found = byId_->constFind(id); found != byId_->cend()) return &messages_[*found];
    if (!older_ || !hk || !older_->records->mayHold(*hk, id)) return nullptr;
    readOlder(kFindPage);
  }
}

bool Thread::olderMayName(const QString& url) const {
  // Without the key the log cannot be asked, so the answer stays "maybe".
  return older_ && (!hk || older_->records->mayName(*hk, url));
}

const QList<Message>& Thread::keyMessages() const {
  if (!older_) return messages_;
  if (!older_->keyMessages) {
    QList<const Message*> all;
    const qint64 unreadEnd = older_->records->end();
    for (const auto& [at, message] : older_->key) {
      // Key messages at or past the unread end are already in messages_ and would appear twice.
      if (at < unreadEnd) all.append(&message);
    }
    for (const Message& message : messages_) all.append(&message);
    QList<Message> key;
    const qsizetype lastPrivate = [&] {
      for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (!all[i]->isNotice()) return i;
      }
      return qsizetype{-1};
    }();
    for (qsizetype i = 0; i < all.size(); ++i) {
      // With five messages, the last private one at index 2, indexes 2 and 4 are kept whatever
      // isKeyMessage says. A lastPrivate of -1 matches none.
      if (i == lastPrivate || i == all.size() - 1 || isKeyMessage(*all[i])) key.append(*all[i]);
    }
    older_->keyMessages = std::move(key);
  }
  return *older_->keyMessages;
}

bool Thread::applyPin(const QString& messageId, const PinMark& mark) {
  return storeIfAfter(pins, messageId, mark);
}

bool Thread::applyReaction(const QString& messageId, const QString& reaction, const QString& sid,
                           const ReactionMark& mark) {
  // Missing inner maps are created on the way.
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
      // Marks that are off stay stored, so that an older "on" arriving late is still refused.
      if (mark.on) sids.append(sid);
    }
    if (!sids.isEmpty()) listed.append({reaction, sids});
  }
  return listed;
}

QList<QString> Thread::pinnedIds() const {
  QList<std::pair<QString, PinMark>> on;
  for (const auto& [id, mark] : pins) {
    if (mark.on) on.append({id, mark});
  }
  std::ranges::stable_sort(on, [](const auto& a, const auto& b) { return a.second.isAfter(b.second); });
  QList<QString> ids;
  // first() must not be asked for more than there is: 12 marks give 10 ids, 3 give 3.
  for (const auto& [id, mark] : on.first(std::min(on.size(), maxPinned))) ids.append(id);
  return ids;
}

QList<Message> Thread::pinned() const {
  QList<Message> messagesPinned;
  for (const QString& id : pinnedIds()) {
    // A pin whose message is not found still uses one of the ten places. The message is copied
    // because the next find() may move the list.
    if (const Message* message = find(id)) messagesPinned.append(*message);
  }
  return messagesPinned;
}

bool Thread::isPinned(const QString& messageId) const { return pinnedIds().contains(messageId); }

QList<std::pair<QString, Message>> Conversation::notices() const {
  OrderedMap<QString, Message> lastByNotice;
  for (const Message& message : keyMessages()) {
    // Replacing keeps the first place but takes the newer message, so each notice ends with its
    // last one; the sort below then orders them by time.
    if (message.isNotice()) lastByNotice.insertOrAssign(message.notice(), message);
  }
  QList<std::pair<QString, Message>> listed;
  for (const auto& [notice, message] : lastByNotice) listed.append({notice, message});
  std::ranges::stable_sort(listed,
                           [](const auto& a, const auto& b) { return a.second.at() > b.second.at(); });
  return listed;
}

// Needs a peer that is not null.
QString Conversation::storeKey() const { return peer->sid; }

}  // namespace velaro::app::models
