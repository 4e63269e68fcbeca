/*
 * Hands a conversation's texts, files, stickers, cards, links and places to the AppState, adding
 * the burn time, notice id and reply target held by this object. The object may be destroyed
 * during a wait, so methods that need it afterwards keep a QPointer and check it before touching a
 * member. The state is held by plain reference and must outlive every send. sendLink builds on
 * sendText, while sendFiles passes a whole batch on and returns no error.
 */
#include <QPointer>

#include "chat_actions/chat_actions.h"
#include "invites/contact_card.h"
#include "places/location_links.h"

// The sends of a 1:1 conversation. Each clears the state's last error, waits
// for the state and answers with what the state recorded for this send.
namespace velaro::app {

QCoro::Task<std::optional<QString>> ChatActions::sendText(QString text, ChatTextOptions options) {
  // Taken before the wait, because services_ is a member and cannot be read once the object is
  // gone.
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  state.clearLastError();
  // The options are a snapshot: a reply target or burn time changed while the send is under way
  // does not affect this message.
  TextSendOptions send{.burnTtl = burnTtl(),
                       .link = options.link,
                       .linkAuth = options.linkAuth,
                       .noticeId = noticeId_,
                       .pin = options.pin,
                       .replyTo = replyId()};
  co_await state.sendText(account_, contact_, text, send);
  const std::optional<QString> error = state.lastError();
  // The error is read through the state, so the caller gets it even when the object is gone and
  // replied is skipped.
  if (self) replied(error);
  co_return error;
}

QCoro::Task<std::optional<QString>> ChatActions::sendFile(QByteArray bytes, QString mime, QString name,
                                                          ChatFileOptions options) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  state.clearLastError();
  FileSendOptions send{.burnTtl = burnTtl(),
                       .durationMs = options.durationMs,
                       .noticeId = noticeId_,
                       .pin = options.pin,
                       .replyTo = replyId()};
  co_await state.sendFile(account_, contact_, bytes, mime, name, send);
  const std::optional<QString> error = state.lastError();
  if (self) replied(error);
  co_return error;
}

// The match is exact, and any type not listed, such as image/jpeg, falls through to the .jpg name.
QString ChatActions::stickerFileName(const QString& mime) {
  if (mime == QLatin1String("image/gif")) return QStringLiteral("sticker.gif");
  if (mime == QLatin1String("image/png")) return QStringLiteral("sticker.png");
  if (mime == QLatin1String("image/webp")) return QStringLiteral("sticker.webp");
  if (mime == QLatin1String("image/heic")) return QStringLiteral("sticker.heic");
  return QStringLiteral("sticker.jpg");
}

QCoro::Task<std::optional<QString>> ChatActions::sendSticker(QByteArray bytes, QString mime) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  state.clearLastError();
  FileSendOptions send{.burnTtl = burnTtl(), .noticeId = noticeId_, .replyTo = replyId(), .sticker = true};
  co_await state.sendFile(account_, contact_, bytes, mime, stickerFileName(mime), send);
  const std::optional<QString> error = state.lastError();
  if (self) replied(error);
  co_return error;
}

QCoro::Task<std::optional<QByteArray>> ChatActions::stickerBytes(models::StickerItem item) {
  return services_.state.stickers().bytes(account_, std::move(item));
}

QCoro::Task<std::optional<QString>> ChatActions::sendPin(QString text, QString pin, QString hint) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  state.clearLastError();
  // The state takes the hint before the PIN, the reverse of this method's own parameters. Both are
  // QStrings, so the compiler would not notice a swap.
  co_await state.sendPinText(account_, contact_, text, burnTtl(), hint, pin, replyId());
  const std::optional<QString> error = state.lastError();
  if (self) replied(error);
  co_return error;
}

QCoro::Task<void> ChatActions::sendFiles(QList<media::PickedMedia> picked, bool pin) {
  AppState& state = services_.state;
  // Target and burn time are collected before replied ends the reply; read afterwards, replyId()
  // could no longer name the message being answered.
  media::FriendTarget target{.contact = contact_, .noticeId = noticeId_, .replyId = replyId()};
  const std::int64_t burn = burnTtl();
  // The reply ends at once: the outbox reports its failures on its own rows.
  replied(std::nullopt);
  co_await state.sendMediaBatch(account_, std::move(target), std::move(picked), pin, burn);
}

QCoro::Task<std::optional<QString>> ChatActions::shareContacts(bool pin) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  // Copies keep the account and contact alive through the picker and the sends, even if this
  // object goes away.
  const AccountPtr account = account_;
  const FriendPtr contact = contact_;
  const std::optional<QList<CardInfo>> cards =
      co_await services_.sheets.pickContactCards(account, contact->sid);
  // A dismissed picker and a vanished object both answer with no error, just as a successful send
  // does.
  if (!cards || !self) co_return std::nullopt;
  // Cleared only after the picker closes, so an error recorded while it was open is not taken for
  // a failure of these cards.
  state.clearLastError();
  // Read once, so that all cards answer the same message; replied runs only after the loop.
  const QString reply = replyId();
  const QString notice = noticeId_;
  for (const CardInfo& picked : *cards) {
    const CardInfo card = state.withReferralInvite(*account, *contact, picked);
    TextSendOptions send{
        .burnTtl = self ? burnTtl() : 0, .card = card, .noticeId = notice, .pin = pin, .replyTo = reply};
    co_await state.sendText(account, contact, invites::cardFallbackText(card), send);
    // The first error ends the loop and stays as the result. If the third of five cards fails, two
    // have been sent and the last two are not tried.
    if (state.lastError()) break;
  }
  const std::optional<QString> error = state.lastError();
  if (self) replied(error);
  co_return error;
}

QCoro::Task<std::optional<QString>> ChatActions::sendLink(chat::LinkCompose link, bool pin) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  const AccountPtr account = account_;
  const ChatTextOptions options{.pin = pin, .link = true, .linkAuth = link.auth};
  // sendText already clears the error and calls replied, so neither is repeated here. It gets a
  // copy of the URL, which leaves link whole for the entry below.
  const std::optional<QString> error = co_await sendText(link.url, options);
  // A link is remembered only once it has been sent; a failed one leaves the stored links alone.
  if (!error && self) state.rememberLink(*account, link.entry(link.auth.has_value()), link.replaces);
  co_return error;
}

QCoro::Task<std::optional<QString>> ChatActions::sendLocation(LocationInfo location, bool pin) {
  AppState& state = services_.state;
  QPointer<ChatActions> self(this);
  state.clearLastError();
  // Clipped before use so that the fallback link and the attached location describe the same
  // place.
  const LocationInfo clipped = clipLocation(location);
  // The web link stands for the place where it shows as text.
  const QString text = locationFallbackUrl(clipped, state.periphery().locationSettings());
  TextSendOptions send{
      .burnTtl = burnTtl(), .location = clipped, .noticeId = noticeId_, .pin = pin, .replyTo = replyId()};
  co_await state.sendText(account_, contact_, text, send);
  const std::optional<QString> error = state.lastError();
  if (self) replied(error);
  co_return error;
}

void ChatActions::forgetLink(const models::LinkPreset& preset) {
  services_.state.forgetLink(*account_, preset);
}

}  // namespace velaro::app
