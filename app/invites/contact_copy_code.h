#pragma once

#include <QString>
#include <optional>

#include "invites/invite_link.h"

// The code by which a new account asks one of our accounts for its contacts:
// "ZVQ-COPY-1:" followed by an invite link's text.
namespace velaro::app::invites {

inline constexpr auto contactCopyPrefix = QLatin1StringView("ZVQ-COPY-1:");
// How long a code is valid, in seconds.
inline constexpr std::int64_t contactCopyValiditySeconds = 600;

QString contactCopyCode(const InviteLink& link);
// The link inside a code (surrounding white space allowed), or none.
std::optional<InviteLink> parseContactCopyCode(const QString& text);

}  // namespace velaro::app::invites
