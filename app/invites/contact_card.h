#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "bindings/messaging_records.h"
#include "invites/invite_link.h"
#include "models/accounts.h"

// How a received contact card shows to one of our sub-accounts, and its texts.
namespace velaro::app::invites {

enum class CardStatus { addable, referable, friend_, self, expired, invalid, viewOnly };

// "CardStatus." followed by the value's name.
QString cardStatusText(CardStatus status);

struct CardClassification {
  CardStatus status = CardStatus::invalid;
  std::shared_ptr<models::Friend> contact;  // the matching friend of a friend's card
  std::optional<InviteLink> link;
};

// A card whose link names another SID or username is invalid; then our own
// SID, then a connected friend, then the link's expiry decide.
CardClassification cardStatus(const models::SubAccount& account, const CardInfo& card, models::Time now,
                              bool referable = false);

// The normalised nickname, else the username.
QString cardTitle(const CardInfo& card);
// "[名片] " and the title, for chat lists.
QString cardSummary(const CardInfo& card);
// The card as plain text, with its invite on a second line.
QString cardFallbackText(const CardInfo& card);

}  // namespace velaro::app::invites
