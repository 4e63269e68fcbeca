#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <optional>

#include "models/accounts.h"
#include "models/friends.h"

// Where a person's or an account's avatar comes from: a preset picture
// chosen here or by them, a picture they sent, else a coloured letter
// generated from the SID.
namespace velaro::app::chat {

struct AvatarFace {
  QString seed;   // the SID the letter's colour comes from
  QString label;  // the name the letter comes from
  QString picked;  // a preset id, or empty
  std::optional<QByteArray> picture;
  bool operator==(const AvatarFace&) const = default;
};

// A preset chosen here for the friend wins over what the friend sent.
AvatarFace friendAvatar(const models::Friend& contact);
AvatarFace accountAvatar(const models::SubAccount& account);

// h = h * 31 + c over the SID's UTF-16 units in wrapping 64-bit arithmetic,
// as a hue of 0 to 359.
int sidAvatarHue(const QString& seed);
QColor sidAvatarColor(const QString& seed);
// The first user-perceived character, upper-cased; "?" without a label.
QString avatarLetter(const QString& label);

bool isPresetAvatar(const QString& id);
// "assets/avatars/" + id + ".webp".
QString avatarAsset(const QString& id);

}  // namespace velaro::app::chat
