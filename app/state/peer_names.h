#pragma once

#include <QString>

#include "services/messaging/send_path.h"

namespace velaro::app {

// The most of a name that a peer chose (a username from an invite, a card or
// a request) that is kept, so that a peer cannot grow the stored state.
inline constexpr qsizetype peerNameLimit = 100;

inline QString peerNameToKeep(const QString& name) { return messaging::clipCodePoints(name, peerNameLimit); }

}  // namespace velaro::app
