#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "models/accounts.h"
#include "models/marks.h"
#include "models/message.h"
#include "services/messaging/messaging_state.h"

// What 1:1 messaging asks of the application state beyond what the
// connections do: saving now, and the receive operations that file what friends sent. The application
// state implements it; tests use an in-memory one.
namespace velaro::app::messaging {

using models::Friend;
using models::MasterAccount;
using models::SubAccount;
using FriendPtr = std::shared_ptr<Friend>;
using AccountPtr = std::shared_ptr<SubAccount>;

class MessagingAppState : public MessagingState {
 public:
  // Saves now; fails with the save's error.
  virtual QCoro::Task<void> flush() = 0;

  // The receive operations for a known, unblocked friend. A failed local save
  // throws PersistException.
  virtual QCoro::Task<void> receiveMessage(AccountPtr account, FriendPtr contact, models::Message message,
                                           bool pin) = 0;
  virtual QCoro::Task<void> receiveRecall(AccountPtr account, FriendPtr contact, QString targetId,
                                          std::int64_t tsMs) = 0;
  virtual QCoro::Task<void> receiveEdit(AccountPtr account, FriendPtr contact, QString targetId,
                                        models::EditMark mark) = 0;
  virtual QCoro::Task<void> receiveBurned(AccountPtr account, FriendPtr contact, QList<QString> ids) = 0;
  virtual QCoro::Task<void> receivePin(AccountPtr account, FriendPtr contact, QString targetId,
                                       models::PinMark mark) = 0;
  virtual QCoro::Task<void> receiveReaction(AccountPtr account, FriendPtr contact, QString targetId,
                                            QString emoji, models::ReactionMark mark) = 0;
  virtual QCoro::Task<void> receiveNudge(AccountPtr account, FriendPtr contact, QString messageId) = 0;

  // The friend with the SID marked connected again, or a new one appended.
  virtual FriendPtr addFriend(AccountPtr account, QString sid, bool verified) = 0;
  // A system note in the friend's conversation, once per id.
  virtual QCoro::Task<void> addSystemNote(AccountPtr account, FriendPtr contact, QString text, QString id) = 0;
  // Saves the own and the friends' pictures; a failure is logged, not thrown.
  virtual QCoro::Task<void> saveAvatars(AccountPtr account) = 0;
  // Sends the requests of a complete incoming contact copy.
  virtual QCoro::Task<void> runContactCopy(AccountPtr account) = 0;
};

}  // namespace velaro::app::messaging
