#pragma once

#include <QVariantMap>

#include "chat/avatars.h"

namespace velaro::app {

// An avatar's sources as the QML ChatAvatar takes them: seed, label,
// picked, and picture (absent without one).
inline QVariantMap avatarMap(const chat::AvatarFace& face) {
  QVariantMap map{{QStringLiteral("seed"), face.seed},
                  {QStringLiteral("label"), face.label},
                  {QStringLiteral("picked"), face.picked}};
  if (face.picture) map.insert(QStringLiteral("picture"), *face.picture);
  return map;
}

}  // namespace velaro::app
