/*
 * Maps a broadcast list to and from its JSON object. One key table drives both directions, so a
 * member left out of it is neither stored nor restored.
 */
#include "models/broadcast.h"

#include "models/json_keys.h"

namespace velaro::app::models {

namespace {

constexpr auto broadcastKeys = std::tuple{
    key<Required>("id", &Broadcast::id),
    key<Required>("at", &Broadcast::at),
    key<Always>("sids", &Broadcast::sids),
    key<Required>("readAt", &Broadcast::readAt),
};

}  // namespace

Json broadcastToJson(const Broadcast& broadcast) { return writeObject(broadcast, broadcastKeys); }
Broadcast broadcastFromJson(const Json& json) { return readObject<Broadcast>(json, broadcastKeys); }

}  // namespace velaro::app::models
