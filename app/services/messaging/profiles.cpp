/*
 * Exchanges nicknames and pictures with friends. Outgoing, sendAvatarTo lists a friend's SID in
 * profileUnsent and sendProfileUpdates works through that set, taking a SID off once its message
 * is sent, so a failed one waits for a later run. Incoming, deliverProfile checks the whole
 * payload before it changes the contact. If the version known for a friend differs from the
 * picture held, requestStaleAvatars or watchAvatar asks for it with a profile_req, and
 * answerProfileRequest serves such requests from friends.
 */
#include "services/messaging/profiles.h"

#include <algorithm>

#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/failure_kinds.h"
#include "services/messaging/friend_dispatch.h"

namespace velaro::app::messaging {

namespace {

// Seconds: ten minutes between answers to one friend, and below it a day between requests to one
// friend.
constexpr std::int64_t answerGap = 600;
constexpr std::int64_t askGap = 86'400;
constexpr qint64 watchDelayMs = 15'000;
constexpr qsizetype maxAvatarId = 64;

// The type part of a failure's log form.
QString errorType(const std::exception& failure) { return logErr(failure).section(QStringLiteral(": "), 0, 0); }

// An empty version means there is no picture to fetch, so it never counts as different.
bool heldVersionDiffers(const Friend& contact) {
  return !contact.peerAvatarVer.isEmpty() && contact.peerAvatarVer != contact.peerAvatarImageVer();
}

// Runs detached, so a failure ends in the log. Both callers stamp profileReqAt beforehand, which
// means a failed request also waits out askGap before requestStaleAvatars repeats it.
QCoro::Task<void> askForPicture(DirectMessaging& engine, AccountPtr account, FriendPtr contact, bool newFriend) {
  const QString line = (newFriend ? QStringLiteral("profile_req (new friend) to ") : QStringLiteral("profile_req to ")) +
                       logSid(contact->sid);
  try {
    if (newFriend) {
      co_await engine.send.sendSystemByMk(account, contact, QStringLiteral("profile_req"), QByteArray());
    } else {
      InnerBuilder build = systemBuilder(account->sid(), QStringLiteral("profile_req"), QByteArray());
      co_await engine.send.sendChat(account, contact, std::move(build));
    }
    relayLog(line);
  } catch (const std::exception& failure) {
    relayLog(line + QStringLiteral(" failed: ") + errorType(failure));
  }
}

}  // namespace

QByteArray Profiles::profilePayload(const SubAccount& account) const {
  Json payload = Json::object();
  if (const auto& image = account.avatarImage()) {
    // Sent empty rather than left out, because deliverProfile rejects a payload without this
    // member.
    payload["avatar"] = "";
    payload["ver"] = account.avatarVer().toStdString();
    payload["img"] = image->toBase64().toStdString();
  } else {
    payload["avatar"] = account.avatar.toStdString();
  }
  payload["nick"] = account.nickname.toStdString();
  return QByteArray::fromStdString(payload.dump());
}

QCoro::Task<void> Profiles::sendProfileUpdates(AccountPtr account) {
  const QString sid = account->sid();
  // One run per SID at a time; a second would send the same profile twice.
  if (account->profileUnsent.isEmpty() || sending_.contains(sid)) co_return;
  sending_.insert(sid);
  const QByteArray payload = profilePayload(*account);
  const QString from = sid;
  // A copy, because the loop removes SIDs from the set. A SID added during the run waits for the
  // next one.
  const auto unsent = account->profileUnsent;
  try {
    for (const QString& peer : unsent) {
      // Looked up on every pass, since the friend may have been removed while an earlier send was
      // suspended.
      const auto found = std::ranges::find_if(account->friends, [&](const auto& contact) { return contact->sid == peer; });
      const FriendPtr contact = found == account->friends.end() ? nullptr : *found;
      if (!contact || !contact->connected || contact->demo || account->isBlocked(peer)) {
        account->profileUnsent.remove(peer);
        continue;
      }
      // Keys are still missing, so the SID stays listed for a later run.
      if (!contact->peerFkPub || !contact->myFk) continue;
      std::exception_ptr failure;
      try {
        InnerBuilder build = systemBuilder(from, QStringLiteral("profile"), payload);
        co_await engine_.send.sendChat(account, contact, std::move(build));
        account->profileUnsent.remove(peer);
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        relayLog(QStringLiteral("profile to %1 failed: %2").arg(logSid(peer), logErr(failure)));
        // A network failure would meet the remaining friends too, so the run stops and they stay
        // listed. Other failures concern this friend only, and the loop goes on.
        if (isNetworkLevel(failure)) break;
      }
    }
  } catch (...) {
    // Without this release the SID would stay locked and later runs would return at once.
    sending_.remove(sid);
    engine_.state.notifyListeners();
    throw;
  }
  sending_.remove(sid);
  engine_.state.notifyListeners();
}

// Applies a friend's profile. Every check comes before the first write, so a rejected payload
// leaves the contact as it was.
QCoro::Task<bool> Profiles::deliverProfile(AccountPtr account, FriendPtr contact, Inbound inner) {
  const Json payload = Json::parse(inner.payload.constData(), inner.payload.constData() + inner.payload.size(), nullptr,
                                   false);
  if (payload.is_discarded() || !payload.is_object()) co_return ignoreItem(QStringLiteral("bad profile payload"));
  const auto avatar = textMember(payload, "avatar");
  if (!avatar || avatar->size() > maxAvatarId) co_return ignoreItem(QStringLiteral("bad profile avatar"));

  std::optional<QByteArray> picture;
  if (const auto img = textMember(payload, "img"); img && !img->isEmpty()) {
    auto decoded = QByteArray::fromBase64Encoding(img->toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
    // The size limit applies to the decoded bytes, not to the longer Base64 text.
    if (!decoded || decoded.decoded.size() > maxImageBytes || !models::looksLikeAvatarImage(decoded.decoded)) {
      co_return ignoreItem(QStringLiteral("bad profile image"));
    }
    const auto ver = textMember(payload, "ver");
    // The version is optional, but if given it must match the one computed from the picture.
    if (ver && !ver->isEmpty() && *ver != models::avatarVersionOf(decoded.decoded)) {
      co_return ignoreItem(QStringLiteral("profile image version mismatch"));
    }
    picture = std::move(decoded.decoded);
  }
  const auto nickField = payload.find("nick");
  if (nickField != payload.end() && !nickField->is_string()) co_return ignoreItem(QStringLiteral("bad profile nickname"));
  // With peerAvatarAt at 500, a profile stamped 499 is ignored, while one at 500 is applied, so a
  // repeat of the same message does no harm.
  if (inner.ts < contact->peerAvatarAt) co_return ignoreItem(QStringLiteral("stale profile"));

  // Read before the image is replaced below: losing a held picture must be saved just like gaining
  // one.
  const bool held = contact->peerAvatarImage().has_value();
  // A missing nickname keeps the old one; an empty one is applied.
  if (nickField != payload.end()) contact->nickname = models::normalizeNickname(*textMember(payload, "nick"));
  contact->peerAvatar = picture ? QString() : *avatar;
  const qsizetype bytes = picture ? picture->size() : 0;
  contact->peerAvatarVer = picture ? models::avatarVersionOf(*picture) : QString();
  contact->setPeerAvatarImage(picture);
  contact->peerAvatarAt = inner.ts;
  contact->markChanged();
  if (picture || held) co_await engine_.state.saveAvatars(account);
  relayLog(QStringLiteral("  profile ok image=%1").arg(bytes));
  co_return true;
}

bool Profiles::answerProfileRequest(AccountPtr account, FriendPtr contact) {
  if (!account->avatarImage() && account->nickname.isEmpty()) {
    return ignoreItem(QStringLiteral("profile_req but no avatar image or nickname"));
  }
  const QString key = account->keys.uid + u'/' + contact->sid;
  const std::int64_t now = engine_.nowSeconds();
  // Answered at 1000, a request at 1599 is ignored and one at 1600 is served. A friend not
  // answered before reads as 0 and passes.
  if (now - answered_.value(key, 0) < answerGap) return ignoreItem(QStringLiteral("profile_req answered recently"));
  answered_.insert(key, now);
  sendAvatarTo(account, contact);
  return true;
}

void Profiles::sendAvatarTo(AccountPtr account, FriendPtr contact) {
  if (!account->avatarImage() && account->nickname.isEmpty()) return;
  account->profileUnsent.insert(contact->sid);
  // If a run is already going, this one returns at once and the SID stays listed.
  startDetached(sendProfileUpdates(account), QStringLiteral("profile updates"));
}

void Profiles::requestStaleAvatars(AccountPtr account, std::int64_t now) {
  for (const auto& contact : account->connectedFriends()) {
    if (contact->demo || !contact->peerFkPub || !contact->myFk) continue;
    if (!heldVersionDiffers(*contact) || now - contact->profileReqAt < askGap) continue;
    // Stamped before sending, so the next maintenance does not ask again within the day.
    contact->profileReqAt = now;
    startDetached(askForPicture(engine_, account, contact, false), QStringLiteral("profile_req"));
  }
}

// Gives the picture 15 seconds to arrive by itself and asks only if the version still differs
// then.
void Profiles::watchAvatar(AccountPtr account, FriendPtr contact) {
  if (!heldVersionDiffers(*contact)) return;
  // Timers that have fired are swept out here, on the next call.
  std::erase_if(watches_, [](const auto& timer) { return !timer->isActive(); });
  // Weak, so that the waiting timer does not keep a removed friend alive.
  const std::weak_ptr<Friend> watched = contact;
  watches_.push_back(std::make_unique<Timer>(engine_.clock.startTimer(watchDelayMs, [this, account, watched] {
    const FriendPtr current = watched.lock();
    // Everything is tested again because the friend may have been removed or disconnected, or the
    // picture received, during the wait.
    if (!current || !account->friends.contains(current) || !current->connected || !heldVersionDiffers(*current)) return;
    current->profileReqAt = engine_.nowSeconds();
    startDetached(askForPicture(engine_, account, current, true), QStringLiteral("profile_req"));
  })));
}

}  // namespace velaro::app::messaging
