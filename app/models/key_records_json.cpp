/*
 * Maps the key records to JSON objects and back. A table pairs each JSON name with the member it
 * holds, and the same table goes to writeObject and readObject, so the two directions can't drift
 * apart when an entry changes.
 */
#include "models/key_records_json.h"

#include "models/json_keys.h"

namespace velaro::app::models {

namespace {

constexpr auto deviceKeys = std::tuple{
    key<Required>("dkSeed", &DeviceKeys::dk_seed),       key<Required>("dkPub", &DeviceKeys::dk_pub),
    key<Required>("dkCreated", &DeviceKeys::dk_created), key<Required>("dkSig", &DeviceKeys::dk_sig),
    key<Required>("ekSeed", &DeviceKeys::ek_seed),       key<Required>("ekPub", &DeviceKeys::ek_pub),
    key<Required>("ekCreated", &DeviceKeys::ek_created), key<Required>("ekExpires", &DeviceKeys::ek_expires),
    key<Required>("ekSig", &DeviceKeys::ek_sig),
};

// EkKeys and FkKeys have the same fields.
template <class Pair>
constexpr auto keyPairKeys = std::tuple{
    key<Required>("seed", &Pair::seed),       key<Required>("pub", &Pair::pub),
    key<Required>("created", &Pair::created), key<Required>("expires", &Pair::expires),
    key<Required>("sig", &Pair::sig),
};

}  // namespace

Json deviceKeysToJson(const DeviceKeys& keys) { return writeObject(keys, deviceKeys); }
DeviceKeys deviceKeysFromJson(const Json& json) { return readObject<DeviceKeys>(json, deviceKeys); }

// The argument type picks this overload or the FkKeys one; readers can't be overloaded by return
// type alone, so they have two names.
Json ekKeysToJson(const EkKeys& keys) { return writeObject(keys, keyPairKeys<EkKeys>); }
Json ekKeysToJson(const FkKeys& keys) { return writeObject(keys, keyPairKeys<FkKeys>); }
EkKeys ekKeysFromJson(const Json& json) { return readObject<EkKeys>(json, keyPairKeys<EkKeys>); }
FkKeys fkKeysFromJson(const Json& json) { return readObject<FkKeys>(json, keyPairKeys<FkKeys>); }

}  // namespace velaro::app::models
