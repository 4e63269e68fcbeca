#pragma once

#include <cstdint>
#include <string>

#include "base/bytes.h"
#include "wire/api/messaging.h"
#include "wire/messaging_records.h"

// Making and checking device keys, pre-keys, keybooks and friend introductions.
namespace velaro::api {

using NewFkArgs = wire::api::NewFkArgs<CoreVocabulary>;
using VerifyFkArgs = wire::api::VerifyFkArgs<CoreVocabulary>;
using VerifyBundleArgs = wire::api::VerifyBundleArgs<CoreVocabulary>;
using NewKeybookArgs = wire::api::NewKeybookArgs<CoreVocabulary>;
using EncodeKeybookMsgArgs = wire::api::EncodeKeybookMsgArgs<CoreVocabulary>;
using VerifyKeybookArgs = wire::api::VerifyKeybookArgs<CoreVocabulary>;
using EncodeIntroArgs = wire::api::EncodeIntroArgs<CoreVocabulary>;

DeviceKeys new_device_keys(Bytes ik_seed, std::string sid, std::int64_t created);
EkKeys new_ek(Bytes dk_seed, std::string sid, std::int64_t created);
// `sid` owns the key, `peer_sid` is the friend it is for.
FkKeys new_fk(NewFkArgs args);
Bytes encode_fk(const FkKeys& fk);
// A friend's key: `peer_sid` made it with `peer_dk` for `sid`.
PeerFk verify_fk(VerifyFkArgs args);
PeerBundle verify_bundle(VerifyBundleArgs args);

OwnKeybook new_keybook(NewKeybookArgs args);
Bytes encode_keybook_msg(EncodeKeybookMsgArgs args);
// A friend's keybook: `peer_sid` made it with `peer_dk` for `sid`.
PeerKeybook verify_keybook(VerifyKeybookArgs args);

Bytes encode_intro(EncodeIntroArgs args);
void verify_intro(Intro intro, std::string peer_sid, std::int64_t now);

}  // namespace velaro::api
