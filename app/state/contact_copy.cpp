/*
 * startContactCopy files a job in copyIn and sends the source a friend request. Once the job's
 * list is complete, runContactCopy lets one run per account through to copyContacts, which handles
 * the contacts in order. The job's next index is the resume point: it moves on after a contact is
 * skipped, asked or failed, but stays put when the network is missing. At the end the job is
 * marked done and a note with the counts goes to the source's conversation.
 */
#include <algorithm>

#include "l10n/localisation.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "state/app_state.h"
#include "state/peer_names.h"
#include "state/relay_call.h"

// Copying the contacts of one of our accounts into another: the receiving
// side starts it with the source's code, then asks each contact in turn.
namespace velaro::app {
namespace {

bool hasFriendOrPending(const models::SubAccount& account, const QString& sid) {
  return account.pending.contains(sid) ||
         std::ranges::any_of(account.friends, [&](const FriendPtr& contact) { return contact->sid == sid; });
}

// Whether the contact needs no request from this account.
bool copySkips(const models::SubAccount& account, const QString& sid) {
  // A friend who is not connected does not count here and gets a new request, whereas for a
  // sibling account any friend or pending entry is enough to skip the contact.
  if (sid == account.sid() || account.pending.contains(sid) || account.isBlocked(sid)) return true;
  if (std::ranges::any_of(account.connectedFriends(), [&](const FriendPtr& contact) { return contact->sid == sid; })) {
    return true;
  }
  return std::ranges::any_of(account.siblings(), [&](const auto& sibling) { return hasFriendOrPending(*sibling, sid); });
}

FriendPtr connectedFriend(const models::SubAccount& account, const QString& sid) {
  for (const FriendPtr& contact : account.connectedFriends()) {
    if (contact->sid == sid) return contact;
  }
  return nullptr;
}

}  // namespace

// Replaces any job already in copyIn, but puts the old one back if the request fails, so a failed
// start does not lose an earlier copy.
QCoro::Task<void> AppState::startContactCopy(AccountPtr account, invites::InviteLink link, QString name) {
  if (link.h == account->sid()) throw StateError(t(QStringLiteral("不能复制给自己")));
  if (link.isExpired(models::timeFromMilliseconds(clock_.nowMs()))) {
    throw StateError(t(QStringLiteral("二维码已过期")));
  }
  co_await requireNetwork();
  // Vouched for only when the link's signature holds for the name we file it under.
  const std::optional<QString> confirmed = co_await verifyInvite(link);
  // With a name given, the confirmed one must equal it: confirmed "Desk" filed as "Laptop" gives
  // false. With no name, any confirmed link will do.
  const bool verified = confirmed && (name.isEmpty() || *confirmed == name);

  std::optional<models::ContactCopyJob> previous = account->copyIn;
  models::ContactCopyJob job;
  job.from = link.h;
  job.name = peerNameToKeep(name.isEmpty() ? link.u.value_or(QString()) : name);
  job.at = clock_.nowSeconds();
  account->copyIn = std::move(job);
  // The job is saved before the request leaves, so a crash straight after sending does not lose
  // track of what was asked for.
  co_await flush();

  std::exception_ptr failure;
  try {
    const std::optional<QString> peerName = name.isEmpty() ? std::nullopt : std::optional(name);
    co_await sendFriendRequest(account, link, t(QStringLiteral("复制联系人")), peerName, verified);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    account->copyIn = std::move(previous);
    markDirty();
    std::rethrow_exception(failure);
  }
  notifyListeners();
}

// Does nothing until the list is complete, or once the job is done. The uid is in the set while a
// run lasts, so a second call cannot ask the same contacts twice; it is taken out after a failure
// too, or the account could not run again until restart.
QCoro::Task<void> AppState::runContactCopy(AccountPtr account) {
  if (!account->copyIn || account->copyIn->done || !account->copyIn->listComplete()) co_return;
  const QString uid = account->keys.uid;
  if (contactCopyRunning_.contains(uid)) co_return;
  contactCopyRunning_.insert(uid);
  std::exception_ptr failure;
  try {
    co_await copyContacts(account);
  } catch (...) {
    failure = std::current_exception();
  }
  contactCopyRunning_.remove(uid);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AppState::copyContacts(AccountPtr account) {
  const QString greeting = t(QStringLiteral("我是 {p0} 的新账号"), {{QStringLiteral("p0"), account->copyIn->name}});
  // The job is looked up again after every wait: a new copy may have replaced it.
  while (account->copyIn && account->copyIn->next < account->copyIn->c.size()) {
    // Copied by value because the job may be gone after the request's wait.
    const models::CopyContact contact = account->copyIn->c[account->copyIn->next];
    if (copySkips(*account, contact.s)) {
      ++account->copyIn->skipped;
    } else {
      std::exception_ptr failure;
      try {
        messaging::RequestOptions options{.peerName = peerNameToKeep(contact.u)};
        QCoro::Task<void> sending =
            direct().requests.sendRequest(account, contact.s, greeting, false, std::move(options));
        co_await std::move(sending);
      } catch (...) {
        failure = std::current_exception();
      }
      if (!account->copyIn) co_return;
      if (failure) {
        relayLog(QStringLiteral("contact copy request to ") + logSid(contact.s) + QStringLiteral(" failed: ") +
                 logType(failure));
        if (isNoNetwork(failure)) {
          // This contact is tried again by the next run.
          markDirty();
          notifyListeners();
          co_return;
        }
        ++account->copyIn->failed;
      } else {
        ++account->copyIn->sent;
      }
    }
    // Each contact handled raises one counter and then next. With 5 contacts, of which 2 are
    // skipped and 1 fails, sent ends at 2 and next at 5; the closing note then reports 2 sent and
    // 1 failed and leaves the skipped ones out.
    ++account->copyIn->next;
    notifyListeners();
    markDirty();
  }
  // The loop also ends when the job has been removed, and then there is nothing to finish.
  if (!account->copyIn) co_return;

  models::ContactCopyJob& job = *account->copyIn;
  job.done = true;
  // The note needs a connected source; without one the job is still marked done and saved.
  if (const FriendPtr source = connectedFriend(*account, job.from)) {
    const QString sent = QString::number(job.sent);
    const QString note = job.failed > 0 ? t(QStringLiteral("已向 {p0} 个联系人发出好友申请，{p1} 个没发出去"),
                                            {{QStringLiteral("p0"), sent}, {QStringLiteral("p1"), QString::number(job.failed)}})
                                        : t(QStringLiteral("已向 {p0} 个联系人发出好友申请"), {{QStringLiteral("p0"), sent}});
    addSystemNote(account, source, note, std::nullopt, std::nullopt);
  }
  co_await flush();
  notifyListeners();
}

}  // namespace velaro::app
