#pragma once

#include "models/friends.h"
#include "models/json_codec.h"

// The JSON of a friend, which is also the content of its friend row: one
// friend always encodes to the same text, since the saved-friends diff
// compares texts. The avatar image lives in the avatars file.
namespace velaro::app::models {

Json friendToJson(const Friend& contact);
Friend friendFromJson(const Json& json);

Json ownKeybookToJson(const OwnKeybook& book);
OwnKeybook ownKeybookFromJson(const Json& json);

Json peerKeybookToJson(const PeerKeybook& book);
PeerKeybook peerKeybookFromJson(const Json& json);

template <>
struct Codec<Friend> : FunctionCodec<Friend, friendToJson, friendFromJson> {};
template <>
struct Codec<OwnKeybook> : FunctionCodec<OwnKeybook, ownKeybookToJson, ownKeybookFromJson> {};
template <>
struct Codec<PeerKeybook> : FunctionCodec<PeerKeybook, peerKeybookToJson, peerKeybookFromJson> {};

}  // namespace velaro::app::models
