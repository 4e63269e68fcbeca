/*
 * Carries out the friend request actions through direct(), with the account's request lists and
 * lastError_ as shared state. Acceptances run through accepting_, so that overlapping calls for
 * one request share a single run and its result. reapply and requestWithoutInvite report a failure
 * as false with a text in lastError_, whereas acceptRequest and sendFriendRequest throw.
 */
#include <algorithm>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/send_path.h"
#include "state/app_state.h"
#include "state/peer_names.h"

// Friend requests: accepting, declining, re-applying and sending them.
namespace velaro::app {
namespace {

bool sameRequest(const models::FriendRequest& one, const models::FriendRequest& other) {
  return one.sid == other.sid && one.reqId == other.reqId;
}

// Joins uid, sid and reqId, as in u1/s2/r3; a request without a reqId ends after the second slash.
QString acceptingKey(const models::SubAccount& account, const models::FriendRequest& request) {
  return account.keys.uid + u'/' + request.sid + u'/' + request.reqId.value_or(QString());
}

QCoro::Task<void> forgetWhenSettled(std::map<QString, Pending<FriendPtr>>& accepting, QString key,
                                    Pending<FriendPtr> pending) {
  co_await pending.settled();
  // The key may have been given to a newer acceptance while this one waited, so the entry is
  // removed only if it is still the same.
  if (const auto found = accepting.find(key); found != accepting.end() && found->second == pending) {
    accepting.erase(found);
  }
}

}  // namespace

QCoro::Task<FriendPtr> AppState::acceptRequest(AccountPtr account, models::FriendRequest request) {
  const QString key = acceptingKey(*account, request);
  auto found = accepting_.find(key);
  // A second accept of the same request, such as a double tap, joins the run in progress instead
  // of starting another.
  if (found == accepting_.end()) {
    found = accepting_.emplace(key, Pending<FriendPtr>::of(acceptOnce(account, request))).first;
    forgetWhenSettled(accepting_, key, found->second);
  }
  const Pending<FriendPtr> pending = found->second;
  co_return co_await pending.result();
}

QCoro::Task<FriendPtr> AppState::acceptOnce(AccountPtr account, models::FriendRequest request) {
  // Without an intro the request leaves both lists and the contact is added directly. A failure in
  // addFriend then goes straight to the caller, without the recordFailure used below.
  if (!request.intro) {
    // Nothing to answer through the relay.
    account->requests.removeIf([&](const auto& held) { return sameRequest(held, request); });
    account->recoveries.removeIf([&](const auto& held) { return sameRequest(held, request); });
    co_return addFriend(account, request.sid, false);
  }
  FriendPtr contact;
  std::exception_ptr failure;
  try {
    QCoro::Task<FriendPtr> accepting = direct().requests.acceptRequest(account, request);
    contact = co_await std::move(accepting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    recordFailure(failure);
    std::rethrow_exception(failure);
  }
  lastError_.reset();
  notifyListeners();
  co_return contact;
}

QCoro::Task<void> AppState::acceptAllRecoveries(AccountPtr account) {
  std::exception_ptr first;
  // Iterates over a copy, because accepting can remove entries from recoveries. One failure does
  // not stop the rest; the first is thrown once all have been tried.
  for (const models::FriendRequest& request : QList(account->recoveries)) {
    try {
      co_await acceptRequest(account, request);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

void AppState::declineRequest(AccountPtr account, const models::FriendRequest& request) {
  account->requests.removeIf([&](const auto& held) { return sameRequest(held, request); });
  direct().requests.forgetPrepared(*account, request);
  notifyListeners();
}

QCoro::Task<bool> AppState::reapply(AccountPtr account, FriendPtr contact, QString note) {
  // Set before anything is sent, so the note stays on the contact even if sending fails.
  contact->reapplyNote = note;
  contact->markChanged();
  lastError_.reset();
  // A request without an intro does not count as asked, since it cannot be answered through the
  // relay.
  const auto asked = std::ranges::find_if(account->requests, [&](const models::FriendRequest& request) {
    return request.sid == contact->sid && request.intro;
  });
  std::exception_ptr failure;
  try {
    if (contact->demo) {
      contact->reapplied = true;
    } else if (asked == account->requests.end()) {
      QCoro::Task<void> sending = direct().send.reapply(account, contact, note);
      co_await std::move(sending);
      contact->reapplied = true;
    } else {
      // They asked first: their request is answered instead.
      const models::FriendRequest request = *asked;
      // Passes a copy, as the entry that asked points to may be removed while this waits.
      co_await acceptRequest(account, request);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) lastError_ = errorText(failure);
  notifyListeners();
  co_return !failure;
}

QCoro::Task<void> AppState::sendFriendRequest(AccountPtr account, invites::InviteLink link, QString greeting,
                                              std::optional<QString> peerName, bool verified) {
  // The peer's name is cut to 100 code points, and a missing one becomes empty. If sending fails,
  // the exception leaves from here and askMic is not reached.
  QCoro::Task<void> sending = direct().requests.sendFriendRequest(
      account, std::move(link), std::move(greeting), peerNameToKeep(peerName.value_or(QString())), verified);
  co_await std::move(sending);
  askMic();
  notifyListeners();
}

QCoro::Task<bool> AppState::requestReferred(AccountPtr account, CardInfo card, QString greeting) {
  co_return co_await requestWithoutInvite(std::move(account), card.sid, peerNameToKeep(card.username),
                                           std::move(greeting));
}

// Passes peerName on as given; requestReferred has already clipped it, and any other caller must
// do the same.
QCoro::Task<bool> AppState::requestWithoutInvite(AccountPtr account, QString sid, QString peerName,
                                                  QString greeting) {
  lastError_.reset();
  std::exception_ptr failure;
  try {
    QCoro::Task<void> sending = direct().requests.requestGroupMember(account, sid, peerName, greeting);
    co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) lastError_ = errorText(failure);
  notifyListeners();
  co_return !failure;
}

}  // namespace velaro::app
