/*
 * Writes an invite link behind a fixed prefix and reads it back; the expiry is not looked at here,
 * so callers must test it on the returned link.
 */
#include "invites/contact_copy_code.h"

namespace velaro::app::invites {

QString contactCopyCode(const InviteLink& link) { return contactCopyPrefix + link.toUri(); }

std::optional<InviteLink> parseContactCopyCode(const QString& text) {
  const QString trimmed = text.trimmed();
  if (!trimmed.startsWith(contactCopyPrefix)) return std::nullopt;
  return InviteLink::tryParse(trimmed.mid(contactCopyPrefix.size()));
}

}  // namespace velaro::app::invites
