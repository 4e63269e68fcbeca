#pragma once

#include <QByteArray>

namespace velaro::app::models {

// Overwrites every byte of a dropped key with zero in place, keeping its
// length; nothing for none. The buffer must be the only holder of its bytes:
// writing to a shared QByteArray would wipe a fresh copy instead.
void wipeKey(QByteArray* key);

}  // namespace velaro::app::models
