#pragma once

#include <QHash>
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
#include "models/older_records.h"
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

  // In display order. A thread whose older history is still unread in its
  // log reads all of it here.
  const QList<Message>& messages() const;
  QList<Message>& messages();
  // The messages read so far: all of them, or the newest ones while older
  // history is unread.
  const QList<Message>& loaded() const { return messages_; }
  // Leaves the log's older history unread until it is needed; the lists and
  // the sweeps meanwhile use the key messages that the log's summary names.
  // A thread that has messages already reads the history at once, after them.
  void holdHistory(std::unique_ptr<OlderRecords> older, const QList<PlacedRecord>& key, RecordFault fault);
  bool hasOlder() const { return older_ != nullptr; }
  // Reads older messages in front of those read so far, until at least
  // `count` more are read or none are left; returns how many were read.
  // The messages read so far move.
  qsizetype readOlder(qsizetype count) const;
  // Adds the message after the others, older history still unread.
  void append(Message message);
  // Takes back the newest message with the id, one just added that could
  // not be kept.
  void takeBack(const QString& id);
  // The newest message with the id, reading older history a page at a time
  // while the log may hold it; null when no message has it.
  const Message* find(const QString& id) const;
  // False only when older history still unread has no message with the
  // media address; reads no message.
  bool olderMayName(const QString& url) const;
  qsizetype messageCount() const { return messages_.size() + (older_ ? older_->records->left() : 0); }
  // The last message, the last one that is not a notice, the notices and the
  // ones that burn or owe a burn receipt, in order; all messages once read.
  const QList<Message>& keyMessages() const;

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
  // The messages of the 10 newest pin marks that are on, read from older
  // history as needed.
  QList<Message> pinned() const;
  // Whether the message's pin mark is among those; reads nothing.
  bool isPinned(const QString& messageId) const;
  const Message* last() const { return keyMessages().isEmpty() ? nullptr : &keyMessages().last(); }

  // The name of the thread's message log in the local store.
  virtual QString storeKey() const = 0;

 private:
  QList<QString> pinnedIds() const;
  struct Older {
    std::unique_ptr<OlderRecords> records;
    RecordFault fault;
    // The key messages of the log, each with the place of its line; those
    // before the records' end are still unread.
    QList<std::pair<qint64, Message>> key;
    // Those and the key messages of the ones read, made when first asked for.
    std::optional<QList<Message>> keyMessages;
  };

  void readAll() const;

  mutable QList<Message> messages_;
  mutable std::unique_ptr<Older> older_;
  // Where the newest message of each id lies in messages_, made when first
  // looked up: a catch-up checks every message it receives. Any change the
  // thread does not make itself (through messages()) drops it.
  mutable std::optional<QHash<QString, qsizetype>> byId_;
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
