#pragma once

#include <qcoro/qcorotask.h>

#include <QSet>
#include <QString>
#include <cstdint>

#include "services/messaging/envelope.h"
#include "services/messaging/messaging_app_state.h"

// The SID's published bundle and the rotation of our keys: uploading it,
// telling whether a bundle is ours, verifying a peer's, rotating the EK (with the
// 409 path) and our per-friend FKs before they end, dropping ended ones.
namespace velaro::app::messaging {

class DirectMessaging;

class KeyBundles {
 public:
  explicit KeyBundles(DirectMessaging& engine) : engine_(engine) {}

  QCoro::Task<void> putBundle(AccountPtr account, DeviceKeys keys);
  // The bundle carries our DK and our current or previous EK.
  bool ownBundle(const SubAccount& account, const Json& bundle) const;
  PeerBundle verifyBundle(const QString& sid, const Json& bundle, std::int64_t now) const;

  QCoro::Task<void> rotateEk(AccountPtr account, std::int64_t now);
  // Saves the new EK, then uploads it. A definite refusal restores the old
  // keys; after an upload whose outcome is unknown the new keys stay (the old
  // EK as the previous one), and unless the relay's bundle already shows the
  // new EK the upload is repeated at the next rotation check.
  QCoro::Task<void> replaceEk(AccountPtr account, DeviceKeys old, std::int64_t created);

  QCoro::Task<void> rotateFk(AccountPtr account, FriendPtr contact, std::int64_t now);
  void dropExpiredFks(Friend& contact, std::int64_t now);

  // SIDs of deleted accounts: never uploaded again.
  QSet<QString> deletedSids;

 private:
  QCoro::Task<void> repeatUnconfirmedUpload(AccountPtr account);

  DirectMessaging& engine_;
  QSet<QString> unconfirmedUploads_;
};

}  // namespace velaro::app::messaging
