/*
 * Builds the ids monster_01 to monster_36 once, on first use, padded to two digits.
 */
#include "ui/preset_avatars.h"

namespace velaro::app {

const QStringList& presetAvatars() {
  static const QStringList ids = [] {
    QStringList list;
    for (int n = 1; n <= 36; ++n) list << QStringLiteral("monster_%1").arg(n, 2, 10, QLatin1Char('0'));
    return list;
  }();
  return ids;
}

}  // namespace velaro::app
