#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <ranges>
#include <utility>

#include "bindings/secret_bytes.h"
#include "models/marks.h"
#include "models/message.h"
#include "models/message_records.h"
#include "models/ordered_map.h"

namespace velaro::app::models {

class Friend;

// One chat: the messages and the side state that arrives apart from them,
// pins and reactions as last-writer-wins marks. A thread without a log key is
// neither logged nor saved.
class Thread {
 public:
  // Message id to reaction text to reacting SID to the latest mark.
  using Reactions = OrderedMap<QString, OrderedMap<QString, OrderedMap<QString, ReactionMark>>>;
  // The reactions listed, with the SIDs that hold each.
  using ReactionList = QList<std::pair<QString, QList<QString>>>;

  static constexpr qsizetype maxPinned = 10;

  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  Thread(Thread&&) = default;
  Thread& operator=(Thread&&) = default;
  virtual ~Thread() = default;

  // In display order. A thread that holds its log's records reads them here
  // on first use.
  const QList<Message>& messages() const;
  QList<Message>& messages();
  // Keeps the records unread until the messages are first used; the lists and
  // the burn sweep meanwhile read the key messages.
  void holdRecords(MessageRecords records, RecordFault fault);
  bool holdsRecords() const { return held_ != nullptr; }
  qsizetype messageCount() const { return held_ ? held_->records.size() : messages_.size(); }
  // The last message, the last one that is not a notice, the notices and the
  // ones that burn or owe a burn receipt, in order; all messages once read.
  const QList<Message>& keyMessages() const { return held_ ? held_->key : messages_; }

  std::int64_t unread = 0;
  std::optional<SecretBytes> hk;      // seals the thread's message log
  std::optional<SecretBytes> prevHk;  // the key hk replaced, for older log lines
  OrderedMap<QString, PinMark> pins;
  OrderedMap<QString, PinMark> pinsEarly;  // marks that arrived before their message
  Reactions reactions;

  // Stores the mark unless the stored one is not older; returns whether it stored.
  bool applyPin(const QString& messageId, const PinMark& mark);
  bool applyReaction(const QString& messageId, const QString& reaction, const QString& sid,
                     const ReactionMark& mark);
  // The quick reactions that some SID holds, in their fixed order. Other
  // reactions are kept and saved but never listed.
  ReactionList reactionsOf(const QString& messageId) const;
  // The messages of the 10 newest pin marks that are on.
  QList<Message> pinned() const;
  bool isPinned(const QString& messageId) const;
  const Message* last() const { return keyMessages().isEmpty() ? nullptr : &keyMessages().last(); }

  // The name of the thread's message log in the local store.
  virtual QString storeKey() const = 0;

 private:
  struct Held {
    MessageRecords records;
    RecordFault fault;
    QList<Message> key;
  };

  void readHeld() const;

  mutable QList<Message> messages_;
  mutable std::unique_ptr<Held> held_;
};

// The one-to-one chat with a friend, who is shared with the sub-account's
// friend list.
class Conversation : public Thread {
 public:
  explicit Conversation(std::shared_ptr<Friend> peerFriend) : peer(std::move(peerFriend)) {}

  std::shared_ptr<Friend> peer;
  std::int64_t burnTtl = 0;  // seconds for new messages; 0 is off
  OrderedMap<QString, EditMark> editsEarly;
  OrderedMap<QString, std::int64_t> noticeUnread;  // unread counts per broadcast notice

  auto privateMessages() const {
    return messages() | std::views::filter([](const Message& message) { return !message.isNotice(); });
  }
  auto noticeMessages(QString noticeId) const {
    return messages() | std::views::filter([noticeId = std::move(noticeId)](const Message& message) {
             return message.notice() == noticeId;
           });
  }
  // Per notice id, its last message, newest first.
  QList<std::pair<QString, Message>> notices() const;

  // The peer's SID.
  QString storeKey() const override;
};

}  // namespace velaro::app::models
