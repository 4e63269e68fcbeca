/*
 * Gathers what an avatar element needs to show a friend or an account, and works out the fallback
 * letter and its colour. The colour depends on the seed alone and the letter on the label alone,
 * so a new name keeps the colour.
 */
#include "chat/avatars.h"

#include <cstdint>

#include "l10n/localisation.h"
#include "models/graphemes.h"
#include "ui/preset_avatars.h"

namespace velaro::app::chat {

AvatarFace friendAvatar(const models::Friend& contact) {
  const QString label = contact.displayName(t(QStringLiteral("未知用户")));
  // A local choice also drops the picture the friend sent, so the face never carries both.
  if (!contact.avatar.isEmpty()) return {contact.sid, label, contact.avatar, std::nullopt};
  return {contact.sid, label, contact.peerAvatar, contact.peerAvatarImage()};
}

AvatarFace accountAvatar(const models::SubAccount& account) {
  return {account.sid(), account.username(), account.avatar, account.avatarImage()};
}

int sidAvatarHue(const QString& seed) {
  std::uint64_t hash = 0;  // unsigned, so the wrap on overflow is defined
  for (const QChar c : seed) hash = hash * 31U + c.unicode();
  // The hash is read as signed, so a set top bit gives a remainder down to -359, which is lifted
  // by 360. "A1" gives 65 * 31 + 49 = 2064, hence hue 264.
  const auto remainder = static_cast<int>(static_cast<std::int64_t>(hash) % 360);
  return remainder < 0 ? remainder + 360 : remainder;
}

QColor sidAvatarColor(const QString& seed) { return QColor::fromHslF(sidAvatarHue(seed) / 360.0, 0.45, 0.55); }

QString avatarLetter(const QString& label) {
  return label.isEmpty() ? QStringLiteral("?") : models::firstGraphemes(label, 1).toUpper();
}

bool isPresetAvatar(const QString& id) { return presetAvatars().contains(id); }

QString avatarAsset(const QString& id) { return QStringLiteral("assets/avatars/") + id + QStringLiteral(".webp"); }

}  // namespace velaro::app::chat
