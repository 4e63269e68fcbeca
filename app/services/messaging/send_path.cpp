/*
 * Encodes, seals and posts outgoing 1:1 messages. Each chat method packs its content into an
 * InnerBuilder and hands it to sendChat, which alone decides id, time and FK hash, runs the
 * builder, checks the size and picks the key. With a one-time peer key it seals and posts by
 * itself; without one it goes through post, which seals to a static key. Key traffic uses
 * sendSystem, which goes straight to post and spends no one-time key.
 */
#include "services/messaging/send_path.h"

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/key_copies.h"
#include "runtime/uuid_v7.h"

namespace velaro::app::messaging {

namespace {

// reapply compares this with the message of a caught error character by character, so the wording
// has to stay equal to the one thrown for an unreachable peer.
const QString unreachablePeer = QStringLiteral("对方与你不在同一个中继，无法添加");

// The defaults mean "not set": an empty string, 0 or false adds no wrapper in decorate.
struct Decorations {
  QString replyTo;
  std::int64_t burnTtl = 0;
  bool pin = false;
  QString noticeId;
};

// Reply, burn, pin and notice, in that order; each only when set.
QByteArray decorate(QByteArray inner, const Decorations& with) {
  // Each step takes the encoded inner and returns a new one, so the next wraps the result of the
  // last. This runs inside the builder, so the size check in sendChat counts the wrappers too.
  if (!with.replyTo.isEmpty()) inner = withReply({.inner = inner, .reply_to = with.replyTo});
  // A lifetime of 0 or less means the message does not burn; 1 second is the shortest that is
  // passed on.
  if (with.burnTtl >= 1) inner = withBurn({.inner = inner, .ttl_seconds = static_cast<std::uint32_t>(with.burnTtl)});
  if (with.pin) inner = withPin({.inner = inner});
  if (!with.noticeId.isEmpty()) inner = withNotice({.inner = inner, .notice_id = with.noticeId});
  return inner;
}

}  // namespace

InnerBuilder systemBuilder(QString from, QString kind, QByteArray payload) {
  // Everything is captured by value, because the builder is called later, inside sendChat, when
  // the arguments given here may be gone.
  return [from = std::move(from), kind = std::move(kind), payload = std::move(payload)](
             const QString& id, const QByteArray& fkHash, std::int64_t tsMs) {
    return encodeSystem({.kind = kind, .header = {.id = id, .from = from, .fk_hash = fkHash, .ts = tsMs}, .payload = payload});
  };
}

// Derives from StateError, so callers that handle refusals in general catch it too, while others
// can single it out.
InnerTooLargeError::InnerTooLargeError() : StateError(refusal(QStringLiteral("内容太长，无法发送；较长的内容请作为文件发送"))) {}

// Counts code points but cuts in UTF-16 units. For "a😀b" and n = 2 the loop takes 1 unit, then 2
// for the pair, and left(3) gives "a😀". A shorter text comes back whole, and n of 0 or less gives
// an empty one.
QString clipCodePoints(const QString& text, qsizetype n) {
  qsizetype units = 0;
  for (qsizetype points = 0; points < n && units < text.size(); ++points) {
    // A surrogate without its partner counts as one point of one unit, so malformed text still
    // moves the loop forward.
    units += (text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate()) ? 2 : 1;
  }
  return text.left(units);
}

// The limit itself is allowed: 48,000 bytes pass and 48,001 throw. It measures the encoded inner
// before sealing.
void SendPath::checkInner(const QByteArray& inner) {
  if (inner.size() > maxInnerBytes) {
    relayLog(QStringLiteral("  inner %1B > %2, refused").arg(inner.size()).arg(maxInnerBytes));
    throw InnerTooLargeError();
  }
}

// The order matters: refusals and the size check come before a one-time key is taken, so a message
// that cannot go out costs no key.
QCoro::Task<QString> SendPath::sendChat(AccountPtr account, FriendPtr contact, InnerBuilder build,
                                        ChatSendOptions options) {
  const std::int64_t now = engine_.nowSeconds();
  relayLog(QStringLiteral("chat %1 -> %2 ready=%3 books=%4")
               .arg(logSid(account->sid()), logSid(contact->sid), contact->ready(now) ? "true" : "false")
               .arg(contact->peerBooks.size()));
  // Both keys are needed: the peer's FK for the hash and the fallback, our own for the seed when
  // sealing to a one-time key.
  if (!contact->peerFkPub || !contact->myFk) throw refusal(QStringLiteral("对方的密钥还没到"));
  if (!contact->connected) throw refusal(QStringLiteral("好友关系已失效"));

  // A kept send passes its old id to go out again as the same message; otherwise a new
  // time-ordered id is made.
  const QString id = options.id.value_or(uuidV7(engine_.nowMs()));
  // Copied, so the FK that is hashed and the FK that is sealed to stay the same even if the
  // contact gets new keys during a wait.
  const QByteArray peerFk = *contact->peerFkPub;
  const QByteArray fkHash = keyIdOf({.pub = peerFk});
  // Goes into the inner only. On a repeated send it keeps the original time, while the seal and
  // the envelope carry the current one in seconds.
  const std::int64_t tsMs = options.tsMs.value_or(engine_.nowMs());
  const QByteArray inner = build(id, fkHash, tsMs);
  checkInner(inner);

  // Taking the key removes it from the contact's stock, so it is used for this message alone. With
  // none left the message is still sent, sealed to the FK.
  if (const auto mk = contact->takePeerMk(now); !mk) {
    relayLog(QStringLiteral("  no peer MK left, sealing with peer FK"));
    co_await post(QStringLiteral("fk"), peerFk, contact->sid, id, inner, options.push);
  } else {
    const Sealed sealed =
        sealMsg({.seed = copySecret(contact->myFk->seed), .peer_mk = *mk, .sid = contact->sid, .id = id, .ts = now,
                 .plain = inner});
    // Flushed between taking the key and posting, so the spent key is recorded before the message
    // leaves. In the other order a crash in between could bring the key back and use it twice.
    co_await engine_.state.flush();
    // Has to repeat the id and ts given to sealMsg, so that the envelope and the seal agree.
    const Json envelope = envelopeJson({.id = id, .ts = now, .sealed = sealed, .push = options.push});
    co_await engine_.relay.postInbox(contact->sid, envelope);
    // With 32 or more keys left the send is done; at 31 it goes on to ask for a new keybook.
    if (contact->peerMkLeft(now) >= 32) co_return QString(id);
  }
  // Reached when the stock is low, and after every send that had to use the FK.
  co_await engine_.keybooks.requestKeybook(account, contact);
  co_return QString(id);
}

// Takes a finished inner, so the id passed here must be the one already encoded in it.
QCoro::Task<void> SendPath::post(QString sealKind, QByteArray recipientPub, QString recipientSid, QString id,
                                 QByteArray inner, std::optional<PushKind> push) {
  // sendChat has checked this already, but sendSystem and outside callers arrive here without a
  // check.
  checkInner(inner);
  const std::int64_t now = engine_.nowSeconds();
  const Sealed sealed =
      sealStatic({.kind = sealKind, .pub = recipientPub, .sid = recipientSid, .id = id, .ts = now, .plain = inner});
  const Json envelope = envelopeJson({.id = id, .ts = now, .sealed = sealed, .push = push});
  co_await engine_.relay.postInbox(recipientSid, envelope);
}

// Needs only the friend's FK. Unlike sendChat it asks neither for our own FK nor for a live
// connection, so key messages can pass while chat is still refused. No push is set.
QCoro::Task<void> SendPath::sendSystem(AccountPtr account, FriendPtr contact, QString kind, QByteArray payload) {
  if (!contact->peerFkPub) throw StateError(QStringLiteral("the friend has no FK"));
  const QByteArray peerFk = *contact->peerFkPub;
  const QString id = uuidV7(engine_.nowMs());
  const QByteArray inner = encodeSystem({.kind = kind,
                                         .header = {.id = id,
                                                    .from = account->sid(),
                                                    .fk_hash = keyIdOf({.pub = peerFk}),
                                                    .ts = engine_.nowMs()},
                                         .payload = payload});
  relayLog(QStringLiteral("%1 %2 -> %3 id=%4").arg(kind, logSid(account->sid()), logSid(contact->sid), id));
  co_await post(QStringLiteral("fk"), peerFk, contact->sid, id, inner);
}

// Builds one of four kinds of inner; whichever kind it is, reply, burn, pin and notice are added
// the same way.
QCoro::Task<QString> SendPath::sendText(AccountPtr account, FriendPtr contact, TextSend send) {
  // The referral has to be finished before the card is sent. If it throws, no card goes out.
  if (send.card) {
    const CardInfo card = *send.card;
    co_await engine_.referrals.refer(account, card, contact);
  }
  const QString from = account->sid();
  InnerBuilder build = [from, send](const QString& id, const QByteArray& fkHash, std::int64_t tsMs) {
    QByteArray inner;
    // The first match wins: card, then location, then link, then plain text. With both a card and
    // a location set, only the card is sent.
    if (send.card) {
      inner = encodeCard({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = tsMs}, .card = *send.card,
                          .content = send.text});
    } else if (send.location) {
      inner = encodeLocation({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = tsMs}, .location = *send.location,
                              .content = send.text});
    } else if (send.link) {
      // For a link the text field is the URL itself, not a caption.
      inner = encodeLink({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = tsMs}, .url = send.text,
                          .auth = send.linkAuth});
    } else {
      inner = encodeText({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = tsMs}, .text = send.text, .mentions = {}});
    }
    return decorate(std::move(inner),
                    {.replyTo = send.replyTo, .burnTtl = send.burnTtl, .pin = send.pin, .noticeId = send.noticeId});
  };
  ChatSendOptions options{.id = send.id, .push = PushKind::msg, .tsMs = send.tsMs};
  co_return co_await sendChat(account, contact, std::move(build), std::move(options));
}

// MediaSend has no id field, so each call gets a fresh message id, even when tsMs is given.
QCoro::Task<QString> SendPath::sendMedia(AccountPtr account, FriendPtr contact, MediaSend send) {
  const QString from = account->sid();
  InnerBuilder build = [from, send](const QString& id, const QByteArray& fkHash, std::int64_t tsMs) {
    return decorate(encodeMedia({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = tsMs}, .media = send.media}),
                    {.replyTo = send.replyTo, .burnTtl = send.burnTtl, .pin = send.pin, .noticeId = send.noticeId});
  };
  ChatSendOptions options{.push = PushKind::msg, .tsMs = send.tsMs};
  co_return co_await sendChat(account, contact, std::move(build), std::move(options));
}

// The content is already sealed by the caller and is carried as it is; only reply and burn can be
// added around it.
QCoro::Task<QString> SendPath::sendSealed(AccountPtr account, FriendPtr contact, QByteArray sealed,
                                          std::int64_t burnTtl, QString replyTo, ChatSendOptions options) {
  const QString from = account->sid();
  InnerBuilder build = [=](const QString& id, const QByteArray& fkHash, std::int64_t tsMs) {
    return decorate(encodeSealed({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = tsMs}, .sealed = sealed}),
                    {.replyTo = replyTo, .burnTtl = burnTtl});
  };
  // Overrides whatever push the caller put into the options, unlike the sends below, which pass
  // theirs on unchanged.
  options.push = PushKind::msg;
  co_return co_await sendChat(account, contact, std::move(build), std::move(options));
}

// The recall is a message with its own id; targetId names the one it acts on. Pin, edit and
// reaction work the same way.
QCoro::Task<QString> SendPath::sendRecall(AccountPtr account, FriendPtr contact, QString targetId,
                                          ChatSendOptions options) {
  const QString from = account->sid();
  InnerBuilder build = [=](const QString& id, const QByteArray& fkHash, std::int64_t tsMs) {
    return encodeRecall({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = tsMs}, .target_id = targetId});
  };
  co_return co_await sendChat(account, contact, std::move(build), std::move(options));
}

// One message kind serves both directions: pinned = false takes the pin off again.
QCoro::Task<QString> SendPath::sendPin(AccountPtr account, FriendPtr contact, QString targetId, bool pinned,
                                       ChatSendOptions options) {
  const QString from = account->sid();
  InnerBuilder build = [=](const QString& id, const QByteArray& fkHash, std::int64_t ts) {
    return encodePin({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = ts}, .target_id = targetId, .pinned = pinned});
  };
  co_return co_await sendChat(account, contact, std::move(build), std::move(options));
}

QCoro::Task<QString> SendPath::sendEdit(AccountPtr account, FriendPtr contact, QString targetId, QString text,
                                        ChatSendOptions options) {
  const QString from = account->sid();
  InnerBuilder build = [=](const QString& id, const QByteArray& fkHash, std::int64_t ts) {
    return encodeEdit({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = ts}, .target_id = targetId, .content = text});
  };
  co_return co_await sendChat(account, contact, std::move(build), std::move(options));
}

// Adding and removing are the same message with the remove flag turned, so the emoji is needed in
// both cases.
QCoro::Task<QString> SendPath::sendReaction(AccountPtr account, FriendPtr contact, QString targetId, QString emoji,
                                            bool remove, ChatSendOptions options) {
  const QString from = account->sid();
  InnerBuilder build = [=](const QString& id, const QByteArray& fkHash, std::int64_t ts) {
    return encodeReaction({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = ts}, .target_id = targetId, .emoji = emoji,
                           .remove = remove});
  };
  co_return co_await sendChat(account, contact, std::move(build), std::move(options));
}

// A system message with an empty payload; the kind alone says everything.
QCoro::Task<QString> SendPath::sendNudge(AccountPtr account, FriendPtr contact, ChatSendOptions options) {
  InnerBuilder build = systemBuilder(account->sid(), QStringLiteral("nudge"), QByteArray());
  co_return co_await sendChat(account, contact, std::move(build), std::move(options));
}

// One receipt covers the whole list of ids. It takes no options, so it goes out without a push and
// with a fresh id and time.
QCoro::Task<QString> SendPath::sendBurnedReceipt(AccountPtr account, FriendPtr contact, QList<QString> ids) {
  const QString from = account->sid();
  InnerBuilder build = [=](const QString& id, const QByteArray& fkHash, std::int64_t tsMs) {
    return encodeReceipt({.header = {.id = id, .from = from, .fk_hash = fkHash, .ts = tsMs}, .kind = QStringLiteral("burned"),
                          .ids = ids});
  };
  co_return co_await sendChat(account, contact, std::move(build));
}

// Differs from sendSystem in going through sendChat: it spends a one-time key when there is one
// and is held to the same conditions as chat.
QCoro::Task<QString> SendPath::sendSystemByMk(AccountPtr account, FriendPtr contact, QString kind,
                                              QByteArray payload, std::optional<QString> id,
                                              std::optional<PushKind> push) {
  InnerBuilder build = systemBuilder(account->sid(), kind, payload);
  ChatSendOptions options{.id = id, .push = push};
  co_return co_await sendChat(account, contact, std::move(build), std::move(options));
}

QCoro::Task<void> SendPath::reapply(AccountPtr account, FriendPtr contact, QString note) {
  try {
    co_await engine_.requests.sendRequest(account, contact->sid, note, contact->verified);
  } catch (const StateError& refused) {
    // Only this refusal marks the friend as missing on the relay. Every StateError is thrown on,
    // so the caller still learns that the request failed.
    if (refused.message() == unreachablePeer) {
      contact->relayMissing = true;
      contact->markChanged();
      engine_.state.notifyListeners();
    }
    throw;
  }
}

}  // namespace velaro::app::messaging
