#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "models/times.h"

// The invitation to befriend one SID, and its text form
// "im://add?v=1&h=<sid>&e=<expiry>&t=<token>[&u=<username>&us=<signature>][&n=<nickname>]".
namespace velaro::app::invites {

struct InviteLink {
  std::optional<QString> ns;     // namespace; none reads as "default"
  QString h;                     // the SID to befriend
  models::Time e;                // expiry; the text form keeps whole seconds
  QString t;                     // the invite token
  std::optional<QString> u;      // the owner's username, never empty
  std::optional<QByteArray> us;  // the owner's signature over token, expiry, SID and username
  std::optional<QString> n;      // the owner's nickname, normalised, never empty

  QString toUri() const;
  // None unless the text is an invite link of version 1.
  static std::optional<InviteLink> tryParse(const QString& text);
  // Like tryParse, but an expiry that no time can hold throws std::out_of_range.
  static std::optional<InviteLink> _parse(const QString& text);

  // True once the present is strictly after the expiry.
  bool isExpired(models::Time now) const { return now > e; }
};

// The expiry test of contact cards: already true at the instant of expiry.
inline bool inviteExpired(const InviteLink& link, models::Time now) { return now >= link.e; }

}  // namespace velaro::app::invites
