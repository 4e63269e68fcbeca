/*
 * Builds and reads two kinds of system message, "referral" and "contact_copy". A referral names a
 * SID whose friend request the receiver may then admit; it is recorded with an end time, along
 * with an invite token if a usable one came with it. To copy contacts, an account first sends a
 * referral for the target to its contacts and only then sends the target the list, cut into
 * numbered parts. The receiving side gathers the parts in the account's copyIn job and starts the
 * copy once the list is complete.
 */
#include "services/messaging/referrals.h"

#include <algorithm>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/failure_kinds.h"
#include "services/messaging/friend_dispatch.h"
#include "invites/invite_link.h"

namespace velaro::app::messaging {

namespace {

// In seconds, 7 days of 86,400, counted from the moment the referral is received.
constexpr std::int64_t referralLifetime = 604'800;
// In seconds, 366 days. A token that ends later than this is not stored, but the referral it came
// with still counts.
constexpr std::int64_t maxTokenAhead = 31'622'400;
// Applies to referralInvites and to referrals separately.
constexpr qsizetype maxEntries = 100;
// Bounds the total a sender may announce; at 150 contacts a part this covers lists of up to
// 15,000.
constexpr std::int64_t maxParts = 100;

std::string utf8(const QString& text) { return text.toStdString(); }

// Counts UTF-16 units, with both bounds included.
bool textOfLength(const QString& text, qsizetype min, qsizetype max) { return text.size() >= min && text.size() <= max; }

}  // namespace

// The message goes to the friend named on the card and carries the receiver's SID, so that friend
// learns who may write. Nothing is sent when the card is the receiver's or the account's own, or
// when its SID is not a connected friend.
QCoro::Task<void> Referrals::refer(AccountPtr account, CardInfo card, FriendPtr receiver) {
  if (card.sid == receiver->sid || card.sid == account->sid()) co_return;
  FriendPtr subject;
  for (const auto& contact : account->connectedFriends()) {
    if (contact->sid == card.sid) {
      subject = contact;
      break;
    }
  }
  if (!subject || subject->demo) co_return;
  Json payload = Json::object();
  payload["sid"] = utf8(receiver->sid);
  // The card's invite goes along only if the link parses and belongs to the card's SID. Otherwise
  // the payload holds just "sid", which deliverReferral accepts as well.
  if (const auto link = invites::InviteLink::tryParse(card.invite); link && link->h == card.sid) {
    payload["t"] = utf8(link->t);
    payload["e"] = models::unixSeconds(link->e);
  }
  const QByteArray body = QByteArray::fromStdString(payload.dump());
  co_await engine_.send.sendSystemByMk(account, subject, QStringLiteral("referral"), body);
}

// A bad payload or SID leaves the account unchanged, because those checks come before the first
// write. A token that fails its own checks is skipped without refusing the referral.
bool Referrals::deliverReferral(SubAccount& account, const Inbound& inner) {
  const QString text = QString::fromUtf8(inner.payload);
  QString sid;
  QString token;
  std::int64_t expires = 0;
  // Text that does not start with a brace is taken whole as the SID; the token stays empty, so the
  // invite step below is passed over.
  if (text.startsWith(u'{')) {
    // The last argument turns exceptions off, so malformed JSON comes back as a discarded value
    // instead of a throw.
    const Json payload =
        Json::parse(inner.payload.constData(), inner.payload.constData() + inner.payload.size(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object()) return ignoreItem(QStringLiteral("bad referral payload"));
    const auto sidField = textMember(payload, "sid");
    const auto tokenField = payload.find("t");
    const auto expiresField = payload.find("e");
    // A missing field and a null one both mean "not given"; a wrong type refuses the whole
    // referral.
    const bool tokenOk = tokenField == payload.end() || tokenField->is_null() || tokenField->is_string();
    const bool expiresOk = expiresField == payload.end() || expiresField->is_null() || expiresField->is_number_integer();
    if (!sidField || !tokenOk || !expiresOk) return ignoreItem(QStringLiteral("bad referral payload"));
    sid = *sidField;
    token = textMember(payload, "t").value_or(QString());
    expires = expiresField != payload.end() && expiresField->is_number_integer() ? expiresField->get<std::int64_t>() : 0;
  } else {
    sid = text;
  }
  if (!textOfLength(sid, 1, 64) || sid == account.sid()) return ignoreItem(QStringLiteral("bad referral sid"));
  const std::int64_t now = engine_.nowSeconds();

  // The token must be new to the invites, so a referral cannot move the end of an existing invite
  // or tie it to another SID. With now = 1,000, an end of 1,000 is already over and 1,001 is the
  // earliest that passes.
  if (textOfLength(token, 1, 64) && now < expires && expires <= now + maxTokenAhead && !account.invites.contains(token)) {
    // Collected first and removed afterwards, so the loop does not change the container it is
    // walking.
    QList<QString> stale;
    for (const auto& [held, referred] : account.referralInvites) {
      const auto* expiry = account.invites.find(held);
      if (!expiry || models::unixSeconds(*expiry) <= now) stale.append(held);
    }
    for (const QString& held : stale) account.referralInvites.remove(held);
    // Evicting takes the token out of invites too. Left there without its entry here, it would no
    // longer be tied to one SID, and admitFriendRequest would accept it from other senders.
    while (account.referralInvites.size() >= maxEntries) {
      // A copy, because the key is needed again after its entry is gone.
      const QString oldest = account.referralInvites.begin()->first;
      account.referralInvites.remove(oldest);
      account.invites.remove(oldest);
    }
    account.invites.insertOrAssign(token, models::timeFromSeconds(expires));
    account.referralInvites.insertOrAssign(token, sid);
  }

  QList<QString> ended;
  for (const auto& [held, until] : account.referrals) {
    if (until <= now) ended.append(held);
  }
  for (const QString& held : ended) account.referrals.remove(held);
  // Taking out the old entry first lets a repeated referral renew its time without pushing out
  // another SID when the map is full.
  account.referrals.remove(sid);
  // Drops the entry that ends soonest: with ends at 50, 30 and 40, the one at 30 goes.
  while (account.referrals.size() >= maxEntries) {
    auto earliest = account.referrals.begin();
    for (auto at = account.referrals.begin(); at != account.referrals.end(); ++at) {
      if (at->second < earliest->second) earliest = at;
    }
    account.referrals.remove(QString(earliest->first));
  }
  account.referrals.insertOrAssign(sid, now + referralLifetime);
  relayLog(QStringLiteral("  referral ok"));
  return true;
}

QCoro::Task<int> Referrals::copyContactsTo(AccountPtr account, FriendPtr target) {
  // Gathered once before the awaits, so the referrals and the list cover the same contacts even if
  // the friends change meanwhile.
  QList<FriendPtr> contacts;
  for (const auto& contact : account->connectedFriends()) {
    if (!contact->demo && contact != target && contact->sid != account->sid()) contacts.append(contact);
  }
  Json referral = Json::object();
  referral["sid"] = utf8(target->sid);
  const QByteArray referralPayload = QByteArray::fromStdString(referral.dump());
  for (const auto& contact : contacts) {
    std::exception_ptr failure;
    try {
      InnerBuilder build = systemBuilder(account->sid(), QStringLiteral("referral"), referralPayload);
      co_await engine_.send.sendChat(account, contact, std::move(build));
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      relayLog(QStringLiteral("contact copy referral to %1 failed: %2").arg(logSid(contact->sid), logErr(failure)));
      // An ordinary failure is only logged and the contact stays in the list; a network-level one
      // ends the copy before the target has been sent a part.
      if (isNetworkLevel(failure)) std::rethrow_exception(failure);
    }
  }
  Json entries = Json::array();
  for (const auto& contact : contacts) {
    Json entry = Json::object();
    entry["s"] = utf8(contact->sid);
    if (!contact->username.isEmpty()) entry["u"] = utf8(contact->username);
    if (!contact->nickname.isEmpty()) entry["n"] = utf8(contact->nickname);
    entries.push_back(std::move(entry));
  }
  const auto count = static_cast<qsizetype>(entries.size());
  // Rounds up: 301 contacts give (301 + 149) / 150 = 3 parts. With no contacts one part still goes
  // out, so the target receives a total and an empty list.
  const qsizetype parts = count == 0 ? 1 : (count + contactsPerPart - 1) / contactsPerPart;
  for (qsizetype part = 0; part < parts; ++part) {
    Json from = Json::object();
    from["u"] = utf8(account->username());
    if (!account->nickname.isEmpty()) from["n"] = utf8(account->nickname);
    Json payload = Json::object();
    payload["from"] = std::move(from);
    payload["part"] = part;
    payload["parts"] = parts;
    Json slice = Json::array();
    // With 301 contacts, the part numbered 2 covers index 300 alone; min keeps the last part
    // inside the list.
    for (qsizetype i = part * contactsPerPart; i < std::min(count, (part + 1) * contactsPerPart); ++i) {
      slice.push_back(entries[static_cast<std::size_t>(i)]);
    }
    payload["c"] = std::move(slice);
    InnerBuilder build = systemBuilder(account->sid(), QStringLiteral("contact_copy"),
                                       QByteArray::fromStdString(payload.dump()));
    co_await engine_.send.sendChat(account, target, std::move(build));
  }
  const QString note = t(QStringLiteral("已把 {p0} 个联系人复制给这个账号"), {{"p0", QString::number(count)}});
  co_await engine_.state.addSystemNote(account, target, note, QString());
  engine_.state.notifyListeners();
  relayLog(QStringLiteral("contact copy to %1: %2 contacts in %3 parts").arg(logSid(target->sid)).arg(count).arg(parts));
  co_return static_cast<int>(count);
}

// Parts count only while a copy job is open, not done and waiting for this very sender. The job is
// not touched until the part numbers have passed their checks.
bool Referrals::deliverContactCopy(AccountPtr account, const Friend& sender, const Inbound& inner) {
  auto& job = account->copyIn;
  if (!job || job->done || job->from != sender.sid) return ignoreItem(QStringLiteral("contact copy not expected"));
  const Json payload =
      Json::parse(inner.payload.constData(), inner.payload.constData() + inner.payload.size(), nullptr, false);
  if (payload.is_discarded() || !payload.is_object()) return ignoreItem(QStringLiteral("bad contact copy payload"));
  const auto partField = payload.find("part");
  const auto partsField = payload.find("parts");
  const auto list = payload.find("c");
  if (partField == payload.end() || !partField->is_number_integer() || partsField == payload.end() ||
      !partsField->is_number_integer() || list == payload.end() || !list->is_array()) {
    return ignoreItem(QStringLiteral("bad contact copy payload"));
  }
  const auto part = partField->get<std::int64_t>();
  const auto parts = partsField->get<std::int64_t>();
  if (parts < 1 || parts > maxParts || part < 0 || part >= parts) {
    return ignoreItem(QStringLiteral("bad contact copy parts"));
  }
  // Zero means the total is not known yet. The first accepted part sets it, and later parts must
  // announce the same one.
  if (job->parts != 0 && job->parts != parts) return ignoreItem(QStringLiteral("contact copy parts changed"));
  job->parts = parts;
  // A repeated part is not read again, though it still reaches the completeness check below.
  if (!job->got.contains(part)) {
    job->got.insert(part);
    if (const auto from = payload.find("from"); from != payload.end() && from->is_object()) {
      const QString n = models::normalizeNickname(textMember(*from, "n").value_or(QString()));
      const QString u = textMember(*from, "u").value_or(QString());
      // The nickname wins over the username, and a part with neither keeps the name already held.
      if (!n.isEmpty() || !u.isEmpty()) job->name = n.isEmpty() ? u : n;
    }
    for (const auto& element : *list) {
      const auto contact = models::CopyContact::fromJson(element);
      if (!contact) continue;
      // The first entry with a given s stays; later ones are dropped, even from another part.
      if (std::ranges::none_of(job->c, [&](const auto& held) { return held.s == contact->s; })) job->c.append(*contact);
    }
  }
  relayLog(QStringLiteral("  contact copy part %1/%2, %3 contacts").arg(part + 1).arg(parts).arg(job->c.size()));
  if (job->listComplete()) startDetached(engine_.state.runContactCopy(account), QStringLiteral("contact copy"));
  return true;
}

}  // namespace velaro::app::messaging
