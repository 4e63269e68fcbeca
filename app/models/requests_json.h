#pragma once

#include "bindings/messaging_records.h"
#include "models/json_codec.h"
#include "models/link_preset.h"
#include "models/requests.h"

// The JSON of friend requests with the introductions they carry, and of the
// link presets of the link composer's history.
namespace velaro::app::models {

Json introToJson(const Intro& intro);
Intro introFromJson(const Json& json);

Json friendRequestToJson(const FriendRequest& request);
FriendRequest friendRequestFromJson(const Json& json);

// A request stored without "sentAt" counts as sent when it is read, so its
// week starts again.
Json pendingToJson(const PendingRequest& request);
PendingRequest pendingFromJson(const Json& json, Time now);

Json linkPresetToJson(const LinkPreset& preset);
LinkPreset linkPresetFromJson(const Json& json);

template <>
struct Codec<Intro> : FunctionCodec<Intro, introToJson, introFromJson> {};
template <>
struct Codec<FriendRequest> : FunctionCodec<FriendRequest, friendRequestToJson, friendRequestFromJson> {};
template <>
struct Codec<LinkPreset> : FunctionCodec<LinkPreset, linkPresetToJson, linkPresetFromJson> {};

}  // namespace velaro::app::models
