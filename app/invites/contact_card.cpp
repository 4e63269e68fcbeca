/*
 * Classifies a contact card against one sub-account and builds the texts that stand for it. The
 * classification is a chain of early returns, so the order of the tests is the order of
 * precedence. The title feeds both the summary and the plain-text form, which therefore name the
 * person alike.
 */
#include "invites/contact_card.h"

#include "l10n/localisation.h"
#include "models/friends.h"

namespace velaro::app::invites {

QString cardStatusText(CardStatus status) {
  const char* name = "";
  switch (status) {
    case CardStatus::addable: name = "addable"; break;
    case CardStatus::referable: name = "referable"; break;
    // The enumerator ends in an underscore because friend is a C++ keyword; the text leaves it
    // out.
    case CardStatus::friend_: name = "friend"; break;
    case CardStatus::self: name = "self"; break;
    case CardStatus::expired: name = "expired"; break;
    case CardStatus::invalid: name = "invalid"; break;
    case CardStatus::viewOnly: name = "viewOnly"; break;
  }
  return QStringLiteral("CardStatus.") + QLatin1String(name);
}

CardClassification cardStatus(const models::SubAccount& account, const CardInfo& card, models::Time now,
                              bool referable) {
  // An empty invite and one that does not parse both count as no link; neither makes the card
  // invalid.
  const auto link = card.invite.isEmpty() ? std::nullopt : InviteLink::tryParse(card.invite);
  // The default result is invalid and carries no link. A link without a username is not a
  // mismatch; only a differing one is.
  if (link && (link->h != card.sid || (link->u && *link->u != card.username))) return {};
  if (card.sid == account.sid()) return {.status = CardStatus::self, .link = link};
  // Tested before the expiry, so a connected friend's card stays a friend's card even when its
  // link has run out.
  for (const auto& contact : account.connectedFriends()) {
    if (contact->sid == card.sid) return {.status = CardStatus::friend_, .contact = contact, .link = link};
  }
  if (!link) return {.status = referable ? CardStatus::referable : CardStatus::viewOnly};
  return {.status = inviteExpired(*link, now) ? CardStatus::expired : CardStatus::addable, .link = link};
}

QString cardTitle(const CardInfo& card) {
  // Normalised before the emptiness test, since a nickname may have nothing left afterwards.
  const QString nickname = models::normalizeNickname(card.nickname);
  return nickname.isEmpty() ? card.username : nickname;
}

QString cardSummary(const CardInfo& card) {
  return u'[' + t(QStringLiteral("名片")) + QStringLiteral("] ") + cardTitle(card);
}

QString cardFallbackText(const CardInfo& card) {
  QString text = t(QStringLiteral("{p0} 的名片"), {{QStringLiteral("p0"), cardTitle(card)}});
  if (!card.invite.isEmpty()) text += u'\n' + card.invite;
  return text;
}

}  // namespace velaro::app::invites
