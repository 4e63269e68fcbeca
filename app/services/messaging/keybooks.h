#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

#include "services/messaging/messaging_app_state.h"

// Our one-time keys for each friend: making and sending keybooks, keeping
// their private halves, refilling when few are left or the newest book is
// old, dropping old books, and asking a friend for its keybook.
namespace velaro::app::messaging {

class DirectMessaging;

class Keybooks {
 public:
  explicit Keybooks(DirectMessaging& engine) : engine_(engine) {}

  // Needs the friend's myFk and peerFkPub.
  QCoro::Task<void> sendKeybook(AccountPtr account, FriendPtr contact);
  // Makes, records into ownMk and ownBooks, saves and posts one keybook. A
  // definite failure takes the record back; a post that may have reached the
  // friend keeps it, since the friend may already use its keys.
  QCoro::Task<void> sendKeybookTo(AccountPtr account, QString friendSid, QByteArray myFkPub, QByteArray peerFkPub,
                                  models::OrderedMap<QString, SecretBytes>& ownMk,
                                  QList<models::OwnKeybook>& ownBooks);
  QCoro::Task<void> checkBooks(AccountPtr account, FriendPtr contact, std::int64_t now);
  // At most once per 600 s; never throws.
  QCoro::Task<void> requestKeybook(AccountPtr account, FriendPtr contact);
  QCoro::Task<void> requestMissingKeybooks(AccountPtr account);

 private:
  DirectMessaging& engine_;
};

}  // namespace velaro::app::messaging
