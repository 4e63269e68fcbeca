#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "runtime/errors.h"
#include "services/messaging/envelope.h"
#include "services/messaging/messaging_app_state.h"

// The send side of 1:1 messaging: inner messages built by the core, held to
// the size limit, sealed to one of the friend's one-time keys (or its FK
// when none is left) and posted to the friend's inbox.
namespace velaro::app::messaging {

class DirectMessaging;

inline constexpr qsizetype maxInnerBytes = 48'000;

// Too long to send as a message; longer content goes as a file.
class InnerTooLargeError : public StateError {
 public:
  InnerTooLargeError();
};

// Builds the encoded inner from (message id, FK hash, tsMs).
using InnerBuilder = std::function<QByteArray(const QString& id, const QByteArray& fkHash, std::int64_t tsMs)>;

// A system message of the given kind and payload.
InnerBuilder systemBuilder(QString from, QString kind, QByteArray payload);

struct ChatSendOptions {
  std::optional<QString> id;
  std::optional<PushKind> push;
  std::optional<std::int64_t> tsMs;
};

struct TextSend {
  // The message id; a fresh one when none.
  std::optional<QString> id;
  QString text;
  std::optional<CardInfo> card;
  bool link = false;
  std::optional<LinkAuthInfo> linkAuth;
  std::optional<LocationInfo> location;
  QString noticeId;
  bool pin = false;
  std::optional<std::int64_t> tsMs;
  std::int64_t burnTtl = 0;
  QString replyTo;
};

struct MediaSend {
  MediaInfo media;
  std::optional<std::int64_t> tsMs;
  std::int64_t burnTtl = 0;
  QString noticeId;
  bool pin = false;
  QString replyTo;
};

// The first n code points of a text, never half of a surrogate pair.
QString clipCodePoints(const QString& text, qsizetype n);

class SendPath {
 public:
  explicit SendPath(DirectMessaging& engine) : engine_(engine) {}

  QCoro::Task<QString> sendText(AccountPtr account, FriendPtr contact, TextSend send);
  QCoro::Task<QString> sendMedia(AccountPtr account, FriendPtr contact, MediaSend send);
  // The sends below take the message id and time from the options (fresh
  // ones when none), so that a kept send goes again as the same message.
  QCoro::Task<QString> sendSealed(AccountPtr account, FriendPtr contact, QByteArray sealed, std::int64_t burnTtl,
                                  QString replyTo, ChatSendOptions options = {});
  QCoro::Task<QString> sendRecall(AccountPtr account, FriendPtr contact, QString targetId,
                                  ChatSendOptions options = {});
  QCoro::Task<QString> sendPin(AccountPtr account, FriendPtr contact, QString targetId, bool pinned,
                               ChatSendOptions options = {});
  QCoro::Task<QString> sendEdit(AccountPtr account, FriendPtr contact, QString targetId, QString text,
                                ChatSendOptions options = {});
  QCoro::Task<QString> sendReaction(AccountPtr account, FriendPtr contact, QString targetId, QString emoji,
                                    bool remove, ChatSendOptions options = {});
  QCoro::Task<QString> sendNudge(AccountPtr account, FriendPtr contact, ChatSendOptions options = {});
  QCoro::Task<QString> sendBurnedReceipt(AccountPtr account, FriendPtr contact, QList<QString> ids);
  // A system message of another engine through the one-time-key path.
  QCoro::Task<QString> sendSystemByMk(AccountPtr account, FriendPtr contact, QString kind, QByteArray payload,
                                      std::optional<QString> id = {}, std::optional<PushKind> push = {});

  // The common path of every chat send; returns the message id.
  QCoro::Task<QString> sendChat(AccountPtr account, FriendPtr contact, InnerBuilder build,
                                ChatSendOptions options = {});
  // Key traffic: a system message sealed to the friend's FK.
  QCoro::Task<void> sendSystem(AccountPtr account, FriendPtr contact, QString kind, QByteArray payload);
  // Seals an inner made by the caller to a static key ("fk" or "ek") and posts it.
  QCoro::Task<void> post(QString sealKind, QByteArray recipientPub, QString recipientSid, QString id,
                         QByteArray inner, std::optional<PushKind> push = {});

  // A new friend request to a lost friend, with the note as greeting.
  QCoro::Task<void> reapply(AccountPtr account, FriendPtr contact, QString note);

  // Throws InnerTooLargeError above the limit.
  static void checkInner(const QByteArray& inner);

 private:
  DirectMessaging& engine_;
};

}  // namespace velaro::app::messaging
