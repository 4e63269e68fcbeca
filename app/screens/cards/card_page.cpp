/*
 * Turns a received contact card into the texts, avatar and button of its page. cardPage first has
 * the card's status worked out, and everything after builds on it: the friend found there decides
 * name and avatar, the link decides validity and QR code, and the status picks the button. The
 * name and username line share cardName, so they cannot disagree.
 */
#include "screens/cards/card_page.h"

#include <QDateTime>

#include "l10n/localisation.h"
#include "models/friends.h"

namespace velaro::app {

namespace {

// A card of the account itself or of another sub-account of its identity.
const models::SubAccount* ownAccountOf(const models::SubAccount& account, const QString& sid) {
  // Returns a borrowed pointer, valid as long as the account and its master keep their
  // sub-accounts; null means the card is someone else's.
  if (account.sid() == sid) return &account;
  for (const auto& sub : account.master().subs) {
    if (sub->sid() == sid) return sub.get();
  }
  return nullptr;
}

chat::AvatarFace cardAvatar(const models::SubAccount& account, const CardInfo& card, const models::Friend* contact) {
  // What is known here wins over what the card says: first the friend, then an own account, and
  // only then the card's own username and avatar.
  if (contact) return chat::friendAvatar(*contact);
  if (const models::SubAccount* own = ownAccountOf(account, card.sid)) return chat::accountAvatar(*own);
  return {.seed = card.sid, .label = card.username, .picked = card.avatar, .picture = std::nullopt};
}

}  // namespace

QString cardName(const CardInfo& card, const models::Friend* contact) {
  return contact ? contact->displayName(t(QStringLiteral("未知用户"))) : invites::cardTitle(card);
}

std::optional<QString> cardUsernameLine(const CardInfo& card, const models::Friend* contact) {
  // Avoids showing the same text twice: if the name is already "anna", a username "anna" gets no
  // line of its own.
  if (card.username.isEmpty() || card.username == cardName(card, contact)) return std::nullopt;
  return QStringLiteral("ID: ") + card.username;
}

QString cardValidity(const invites::InviteLink& link, models::Time now) {
  if (invites::inviteExpired(link, now)) return t(QStringLiteral("名片 · 已过期"));
  // The expiry is shown in the device's local time and without a year, for example "03-09 18:30".
  const QDateTime expiry = QDateTime::fromMSecsSinceEpoch(models::unixMilliseconds(link.e)).toLocalTime();
  return t(QStringLiteral("有效期至 {p0}"), {{QStringLiteral("p0"), expiry.toString(QStringLiteral("MM-dd HH:mm"))}});
}

CardPage cardPage(const models::SubAccount& account, const CardInfo& card, bool referable, models::Time now) {
  CardPage page{.status = invites::cardStatus(account, card, now, referable)};
  // Borrowed from page.status, which keeps the friend alive; null when the card's owner is not a
  // friend.
  const models::Friend* contact = page.status.contact.get();
  page.avatar = cardAvatar(account, card, contact);
  page.name = cardName(card, contact);
  page.usernameLine = cardUsernameLine(card, contact);
  // Without a link both fields stay unset and the dialog shows neither. An expired link still gets
  // its QR code, with the expired text as its validity.
  if (page.status.link) {
    page.validity = cardValidity(*page.status.link, now);
    page.qrText = card.invite;
  }
  switch (page.status.status) {
    case invites::CardStatus::friend_:
      page.actionLabel = t(QStringLiteral("已是好友"));
      page.action = CardAction::openFriend;
      break;
    case invites::CardStatus::addable:
      page.actionLabel = t(QStringLiteral("发送好友请求"));
      page.action = CardAction::add;
      break;
    case invites::CardStatus::referable:
      // A request already sent leaves a label without an action, so the button shows but cannot
      // send a second one.
      if (account.pending.contains(card.sid)) {
        page.actionLabel = t(QStringLiteral("已申请"));
      } else {
        page.actionLabel = t(QStringLiteral("发送好友请求"));
        page.action = CardAction::request;
      }
      break;
    case invites::CardStatus::expired:
      page.actionLabel = t(QStringLiteral("已过期"));
      break;
    // No label is set, so the dialog shows no button for these.
    case invites::CardStatus::self:
    case invites::CardStatus::viewOnly:
    case invites::CardStatus::invalid:
      break;
  }
  return page;
}

}  // namespace velaro::app
