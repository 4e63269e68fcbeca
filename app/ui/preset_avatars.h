#pragma once

#include <QStringList>

namespace velaro::app {

// The preset avatar ids, "monster_01" to "monster_36".
const QStringList& presetAvatars();

}  // namespace velaro::app
