#pragma once

#include "relay_context.h"

namespace velaro::relay {

// Drops what has outlived its time: expired blobs and day-old unfinished
// uploads with their bytes, inbox and group queue items older than the
// retention, call seats that stopped pinging with their media.
void sweep(RelayContext& ctx);

}  // namespace velaro::relay
