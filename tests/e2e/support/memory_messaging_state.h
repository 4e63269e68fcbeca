#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <exception>
#include <memory>
#include <vector>

#include "services/messaging/messaging_app_state.h"

// The application state of a test, in memory: identities, conversations as
// lists of messages, notes, and counts of saves and notifications. A save
// or a receive can be made to fail once, as a full disk would.
namespace velaro::app::testing {

using messaging::AccountPtr;
using messaging::FriendPtr;

struct ReceivedEvent {
  QString kind;  // "recall", "edit", "burned", "pin", "reaction", "nudge"
  QString target;
};

class MemoryMessagingState : public messaging::MessagingAppState {
 public:
  QList<models::MasterAccount*> identities() const override;
  void notifyListeners() override { ++notifications; }
  void markDirty() override { ++dirtyMarks; }
  QCoro::Task<void> flush() override;

  QCoro::Task<void> receiveMessage(AccountPtr account, FriendPtr contact, models::Message message, bool pin) override;
  QCoro::Task<void> receiveRecall(AccountPtr account, FriendPtr contact, QString targetId, std::int64_t tsMs) override;
  QCoro::Task<void> receiveEdit(AccountPtr account, FriendPtr contact, QString targetId,
                                models::EditMark mark) override;
  QCoro::Task<void> receiveBurned(AccountPtr account, FriendPtr contact, QList<QString> ids) override;
  QCoro::Task<void> receivePin(AccountPtr account, FriendPtr contact, QString targetId, models::PinMark mark) override;
  QCoro::Task<void> receiveReaction(AccountPtr account, FriendPtr contact, QString targetId, QString emoji,
                                    models::ReactionMark mark) override;
  QCoro::Task<void> receiveNudge(AccountPtr account, FriendPtr contact, QString messageId) override;
  FriendPtr addFriend(AccountPtr account, QString sid, bool verified) override;
  QCoro::Task<void> addSystemNote(AccountPtr account, FriendPtr contact, QString text, QString id) override;
  QCoro::Task<void> saveAvatars(AccountPtr account) override;
  QCoro::Task<void> runContactCopy(AccountPtr account) override;

  // A new identity with one sub-account of the given keys.
  AccountPtr addIdentity(const QString& masterId, SubAccountKeys keys);

  // Messages of the friend's conversation, in arrival order.
  QList<models::Message> messagesWith(const QString& friendSid) const { return messages_.value(friendSid); }
  QList<QString> notesWith(const QString& friendSid) const { return notes_.value(friendSid); }
  QList<ReceivedEvent> eventsWith(const QString& friendSid) const { return events_.value(friendSid); }

  int notifications = 0;
  int dirtyMarks = 0;
  int saves = 0;
  int avatarSaves = 0;
  int contactCopies = 0;
  bool failNextSave = false;
  bool failNextReceive = false;

 private:
  void record(const FriendPtr& contact, ReceivedEvent event);

  std::vector<std::unique_ptr<models::MasterAccount>> identities_;
  QHash<QString, QList<models::Message>> messages_;
  QHash<QString, QSet<QString>> messageIds_;  // the ids of messages_, so a catch-up is not quadratic
  QHash<QString, QList<QString>> notes_;
  QHash<QString, QList<QString>> noteIds_;
  QHash<QString, QList<ReceivedEvent>> events_;
};

}  // namespace velaro::app::testing
