/*
 * Makes, sends, prunes and refills the books of one-time keys that friends use to seal chat to us,
 * and asks friends for theirs. checkBooks drops ended books and calls sendKeybook when supplies
 * run low; sendKeybook passes the friend's own maps to sendKeybookTo, which does the work. There
 * the private halves are recorded and saved before the book is posted, and taken back if the post
 * definitely failed. ownMk and ownBooks must change together, because a book's keyIds are what
 * later removes its seeds.
 */
#include "bindings/messaging.h"
#include "services/messaging/keybooks.h"

#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "relay_client/transient.h"
#include "services/messaging/failure_kinds.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/key_search.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::messaging {

namespace {

// In seconds, counted from a book's expiry: one expiring at 1000 is kept at 605'799 and dropped at
// 605'800, so late items can still be opened.
constexpr std::int64_t keptAfterEnd = 604'800;
constexpr std::int64_t refillLeft = 256;
constexpr std::int64_t refillAhead = 1'382'400;
constexpr std::int64_t requestGap = 600;

}  // namespace

QCoro::Task<void> Keybooks::sendKeybook(AccountPtr account, FriendPtr contact) {
  if (!contact->myFk || !contact->peerFkPub) throw StateError(QStringLiteral("keybook needs both friend keys"));
  contact->markChanged();
  try {
    co_await sendKeybookTo(account, contact->sid, contact->myFk->pub, *contact->peerFkPub, contact->ownMk,
                           contact->ownBooks);
  } catch (...) {
    // Marked again because sendKeybookTo may have taken its records out of ownMk and ownBooks
    // after the first mark was saved.
    contact->markChanged();
    throw;
  }
}

// ownMk and ownBooks are references used after the awaits, so the caller must keep their owner
// alive until the task ends.
QCoro::Task<void> Keybooks::sendKeybookTo(AccountPtr account, QString friendSid, QByteArray myFkPub,
                                          QByteArray peerFkPub, models::OrderedMap<QString, SecretBytes>& ownMk,
                                          QList<models::OwnKeybook>& ownBooks) {
  const std::int64_t now = engine_.nowSeconds();
  if (!account->device()) throw StateError(QStringLiteral("no device keys"));
  const std::int64_t seq = account->keybookSeq;
  // Advanced before the first await, so overlapping calls get different numbers. A failed post
  // does not give its number back, which leaves a gap.
  account->keybookSeq = seq + 1;
  OwnKeybook book = newKeybook({.dk_seed = copySecret(account->device()->dk_seed),
                                .sid = account->sid(),
                                .peer_sid = friendSid,
                                .seq = seq,
                                .fk_pub = myFkPub,
                                .now = now});
  models::OwnKeybook entry{.seq = book.seq, .created = book.created, .expires = book.expires, .keyIds = {}};
  // The shorter list sets the count, so a public key without a seed is never recorded.
  const auto count = std::min(book.pubs.size(), static_cast<qsizetype>(book.seeds.size()));
  for (qsizetype i = 0; i < count; ++i) {
    const QString keyId = newKeyIdText(book.pubs[i]);
    ownMk.insertOrAssign(keyId, std::move(book.seeds[static_cast<std::size_t>(i)]));
    entry.keyIds.insert(keyId);
  }
  const qsizetype keys = entry.keyIds.size();
  ownBooks.append(entry);
  const QString id = uuidV7(engine_.nowMs());
  // The header names the friend's FK by its key id, the value isMyFkHash compares on the receiving
  // side.
  const QByteArray body = encodeKeybookMsg({.header = {.id = id,
                                                        .from = account->sid(),
                                                        .fk_hash = keyIdOf({.pub = peerFkPub}),
                                                        .ts = engine_.nowMs()},
                                            .keybook = book.book});
  relayLog(QStringLiteral("keybook %1 -> %2 id=%3 seq=%4 mk=%5")
               .arg(logSid(account->sid()), logSid(friendSid), id)
               .arg(seq)
               .arg(keys));
  std::exception_ptr failure;
  try {
    // The friend can use the keys as soon as the post arrives, so the seeds must be stored by
    // then.
    co_await engine_.state.flush();
    co_await engine_.send.post(QStringLiteral("fk"), peerFkPub, friendSid, id, body);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // A post that may have arrived leaves the book in the friend's hands; its
  // keys stay until the book is pruned.
  if (!outcomeUnknown(failure)) {
    for (const QString& keyId : entry.keyIds) {
      if (SecretBytes* seed = ownMk.find(keyId)) *seed = SecretBytes();
      ownMk.remove(keyId);
    }
    for (qsizetype i = ownBooks.size() - 1; i >= 0; --i) {
      // Looked up again by content, since the list may have changed during the awaits and a
      // remembered index could point at another book.
      if (ownBooks[i].seq == entry.seq && ownBooks[i].keyIds == entry.keyIds) {
        ownBooks.removeAt(i);
        break;
      }
    }
  }
  engine_.state.markDirty();
  std::rethrow_exception(failure);
}

QCoro::Task<void> Keybooks::checkBooks(AccountPtr account, FriendPtr contact, std::int64_t now) {
  const qsizetype before = contact->ownBooks.size();
  // Runs backwards so that removeAt does not shift the books still to be visited.
  for (qsizetype i = contact->ownBooks.size() - 1; i >= 0; --i) {
    if (now < contact->ownBooks[i].expires + keptAfterEnd) continue;
    // Copied before removeAt destroys the book that holds the ids.
    const auto keyIds = contact->ownBooks[i].keyIds;
    contact->ownBooks.removeAt(i);
    for (const QString& keyId : keyIds) contact->dropOwnMk(keyId);
  }
  if (contact->ownBooks.size() != before) contact->markChanged();
  // Pruning is done for every friend passed in, refilling only for connected ones.
  if (!contact->connected) co_return;

  const std::int64_t left = contact->ownMkLeft(now, refillLeft);
  const models::OwnKeybook* newest = nullptr;
  for (const auto& book : contact->ownBooks) {
    if (!newest || book.seq >= newest->seq) newest = &book;
  }
  // Nothing is sent only if enough keys are left and the newest book lasts long enough: 255 keys
  // left, or no book at all, leads to a new one.
  if (left >= refillLeft && newest && newest->expires - now >= refillAhead) co_return;
  relayLog(QStringLiteral("  refill keybook for %1: left=%2 newest=%3")
               .arg(logSid(contact->sid))
               .arg(left)
               .arg(newest ? QString::number(newest->seq) : QStringLiteral("null")));
  co_await sendKeybook(account, contact);
}

QCoro::Task<void> Keybooks::requestKeybook(AccountPtr account, FriendPtr contact) {
  const std::int64_t now = engine_.nowSeconds();
  // 0 means not asked yet. After a request at 5000, calls up to 5599 return at once and 5600 asks
  // again.
  if (contact->keybookRequestedAt != 0 && now - contact->keybookRequestedAt < requestGap) co_return;
  try {
    co_await engine_.send.sendSystem(account, contact, QStringLiteral("keybook_request"), QByteArray());
    // Set after the send, so a failed request does not start the waiting time.
    contact->keybookRequestedAt = now;
    contact->markChanged();
  } catch (const std::exception& failure) {
    relayLog(QStringLiteral("keybook_request failed: ") + logErr(failure));
  }
}

QCoro::Task<void> Keybooks::requestMissingKeybooks(AccountPtr account) {
  // Iterates over a copy, because the account's friend list may change while a request is awaited.
  const auto friends = account->friends;
  for (const auto& contact : friends) {
    if (!contact->demo && contact->connected && contact->peerFkPub && contact->peerBooks.isEmpty()) {
      co_await requestKeybook(account, contact);
    }
  }
}

}  // namespace velaro::app::messaging
