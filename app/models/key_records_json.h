#pragma once

#include "bindings/messaging_records.h"
#include "models/json_codec.h"

// The key records that several persisted records nest: a SID's device keys
// and the EK and FK pairs. Every key is required.
namespace velaro::app::models {

Json deviceKeysToJson(const DeviceKeys& keys);
DeviceKeys deviceKeysFromJson(const Json& json);

// EK and FK pairs share one shape.
Json ekKeysToJson(const EkKeys& keys);
Json ekKeysToJson(const FkKeys& keys);
EkKeys ekKeysFromJson(const Json& json);
FkKeys fkKeysFromJson(const Json& json);

template <>
struct Codec<DeviceKeys> : FunctionCodec<DeviceKeys, deviceKeysToJson, deviceKeysFromJson> {};
template <>
struct Codec<EkKeys> : FunctionCodec<EkKeys, ekKeysToJson, ekKeysFromJson> {};
template <>
struct Codec<FkKeys> : FunctionCodec<FkKeys, ekKeysToJson, fkKeysFromJson> {};

}  // namespace velaro::app::models
