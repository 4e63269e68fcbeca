#pragma once

#include "bindings/messaging_records.h"
#include "models/json_codec.h"
#include "models/message.h"

// The JSON of a message (a line of a thread's log, an entry of a chat backup)
// and of the records a message carries, which moments, favorites and
// multi-sends use as well.
namespace velaro::app::models {

Json mediaInfoToJson(const MediaInfo& media);
MediaInfo mediaInfoFromJson(const Json& json);

// Coordinates are always written as reals; integers are read and widened.
Json locationToJson(const LocationInfo& location);
LocationInfo locationFromJson(const Json& json);

Json cardToJson(const CardInfo& card);
CardInfo cardFromJson(const Json& json);

Json linkAuthToJson(const LinkAuthInfo& auth);
LinkAuthInfo linkAuthFromJson(const Json& json);

Json callNoteToJson(const CallNote& note);
// None when "status" is not a known name.
std::optional<CallNote> callNoteFromJson(const Json& json);

Json messageToJson(const Message& message);
// The text of messageToJson's Json (jsonBytes of it, byte for byte), written
// without making the Json: a message's line of its log.
QByteArray messageJsonText(const Message& message);
Message messageFromJson(const Json& json);

template <>
struct Codec<MediaInfo> : FunctionCodec<MediaInfo, mediaInfoToJson, mediaInfoFromJson> {};
template <>
struct Codec<LocationInfo> : FunctionCodec<LocationInfo, locationToJson, locationFromJson> {};
template <>
struct Codec<CardInfo> : FunctionCodec<CardInfo, cardToJson, cardFromJson> {};
template <>
struct Codec<LinkAuthInfo> : FunctionCodec<LinkAuthInfo, linkAuthToJson, linkAuthFromJson> {};
template <>
struct Codec<Message> : FunctionCodec<Message, messageToJson, messageFromJson> {};

}  // namespace velaro::app::models
