#pragma once

#include "models/friends.h"
#include "models/json_codec.h"

// The JSON of a friend, which is also the content of its friend row: one
// friend always encodes to the same text, since the saved-friends diff
// compares texts. The avatar image lives in the avatars file.
namespace velaro::app::models {

class JsonTextWriter;

Json friendToJson(const Friend& contact);
Friend friendFromJson(const Json& json);
// The text of jsonBytes(friendToJson(contact)), written without the Json:
// a friend's one-time keys and books are thousands of values.
QByteArray friendJsonText(const Friend& contact);

Json ownKeybookToJson(const OwnKeybook& book);
OwnKeybook ownKeybookFromJson(const Json& json);

Json peerKeybookToJson(const PeerKeybook& book);
PeerKeybook peerKeybookFromJson(const Json& json);

template <>
struct Codec<Friend> : FunctionCodec<Friend, friendToJson, friendFromJson> {};
template <>
struct Codec<OwnKeybook> : FunctionCodec<OwnKeybook, ownKeybookToJson, ownKeybookFromJson> {
  static void writeText(JsonTextWriter& out, const OwnKeybook& book);
};
template <>
struct Codec<PeerKeybook> : FunctionCodec<PeerKeybook, peerKeybookToJson, peerKeybookFromJson> {
  static void writeText(JsonTextWriter& out, const PeerKeybook& book);
};

}  // namespace velaro::app::models
