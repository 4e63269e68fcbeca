#pragma once

#include <QString>
#include <optional>

#include "bindings/messaging_records.h"
#include "chat/avatars.h"
#include "invites/contact_card.h"
#include "models/accounts.h"

namespace velaro::app {

// What the button under a card does once the dialog has closed.
enum class CardAction { none, add, request, openFriend };

// Everything the card dialog shows, decided once when it opens.
struct CardPage {
  invites::CardClassification status;
  chat::AvatarFace avatar;
  QString name;
  std::optional<QString> usernameLine;  // "ID: …"
  std::optional<QString> validity;      // only for a card with an invitation
  QString qrText;                       // empty: no QR code
  std::optional<QString> actionLabel;   // none: no button
  CardAction action = CardAction::none;  // none with a label: the button is disabled
};

// The friend's name, else the card's title.
QString cardName(const CardInfo& card, const models::Friend* contact);
// "ID: " and the username when it is not empty and not the name already.
std::optional<QString> cardUsernameLine(const CardInfo& card, const models::Friend* contact);
// "名片 · 已过期", else "有效期至 MM-dd HH:mm" in local time.
QString cardValidity(const invites::InviteLink& link, models::Time now);

// The card as the account sees it; referable for a card received in a 1:1 chat.
CardPage cardPage(const models::SubAccount& account, const CardInfo& card, bool referable, models::Time now);

}  // namespace velaro::app
