#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/clock.h"
#include "services/messaging/messaging_app_state.h"

// Nicknames and avatars between friends: the profile payload, sending it to
// the friends that still need it, applying a friend's, answering requests
// for ours and asking for a picture we do not hold.
namespace velaro::app::messaging {

class DirectMessaging;

class Profiles {
 public:
  static constexpr qsizetype maxImageBytes = 30'000;

  explicit Profiles(DirectMessaging& engine) : engine_(engine) {}

  QCoro::Task<void> sendProfileUpdates(AccountPtr account);
  QByteArray profilePayload(const SubAccount& account) const;
  QCoro::Task<bool> deliverProfile(AccountPtr account, FriendPtr contact, Inbound inner);
  bool answerProfileRequest(AccountPtr account, FriendPtr contact);
  void sendAvatarTo(AccountPtr account, FriendPtr contact);
  void requestStaleAvatars(AccountPtr account, std::int64_t now);
  void watchAvatar(AccountPtr account, FriendPtr contact);

 private:
  DirectMessaging& engine_;
  QSet<QString> sending_;
  QHash<QString, std::int64_t> answered_;  // uid + "/" + friend SID
  std::vector<std::unique_ptr<Timer>> watches_;
};

}  // namespace velaro::app::messaging
