#pragma once

#include <memory>

#include "models/accounts.h"
#include "models/json_codec.h"

// The state JSON of a master identity (everything it keeps apart from the
// message logs and the side files), with the SID states and sub-accounts in
// it, and the avatars file of a sub-account.
namespace velaro::app::models {

// The sub-accounts are written without their friends, which go to friend
// rows; "friendSids" names them.
Json masterToJson(const MasterAccount& master);
// `now` stands for the send time of pending requests stored without one.
std::unique_ptr<MasterAccount> masterFromJson(const Json& json, QString id, SecretBytes localKey, Time now);

Json sidStateToJson(const SidState& state);
SidState sidStateFromJson(const Json& json);

// With `withFriends` the friends are written inline (account export);
// without, only their SIDs (the state row).
Json subAccountToJson(const SubAccount& sub, bool withFriends = true);
// A sub-account of the master, not yet added to its list. Its key record is
// read without the sub seed. Conversations whose peer is not among the
// friends are dropped.
std::shared_ptr<SubAccount> subAccountFromJson(const Json& json, MasterAccount& master, Time now);

// Avatar images in standard base64: the own one under "me", the friends'
// under "f".
Json avatarsToJson(const SubAccount& sub);
// Takes images of 1 to 30,000 bytes and ignores the rest; text that is not
// base64 fails.
void avatarsFromJson(SubAccount& sub, const Json& json);

template <>
struct Codec<SidState> : FunctionCodec<SidState, sidStateToJson, sidStateFromJson> {};

}  // namespace velaro::app::models
