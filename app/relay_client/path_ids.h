#pragma once

#include <QString>

// Ids that a relay request path carries as one of its segments. Ids that
// come from peers (call ids, group ids, the SIDs of cards and invites) are
// checked here before they reach a path, so that none can name another
// route or resource of the relay.
namespace velaro::app {

// Letters, digits, "-" and "_", 1 to 128 of them.
bool isPathId(const QString& id);
// The id itself; a state error for anything else.
const QString& pathId(const QString& id);

}  // namespace velaro::app
