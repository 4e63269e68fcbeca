/*
 * Turns introductions, friend requests and link presets into JSON and back. One table per type
 * pairs each JSON name with a member and a rule for its presence, and the writer and the reader of
 * that type share the table, so the two directions cannot drift apart. Pending requests differ in
 * one point: their reader also needs the present time.
 */
#include "models/requests_json.h"

#include "models/friends_json.h"
#include "models/json_keys.h"
#include "models/key_records_json.h"

namespace velaro::app::models {

namespace {

// The strings are the stored format, the members only its source: dk_pub is written as "dkPub".
// Renaming a member is harmless, while changing a string loses touch with JSON written before.
constexpr auto introKeys = std::tuple{
    key<Required>("ns", &Intro::ns),
    key<Required>("sid", &Intro::sid),
    key<Required>("ik", &Intro::ik),
    key<Required>("dkPub", &Intro::dk_pub),
    key<Required>("dkCreated", &Intro::dk_created),
    key<Required>("dkSig", &Intro::dk_sig),
    key<Required>("fkPub", &Intro::fk_pub),
    key<Required>("fkCreated", &Intro::fk_created),
    key<Required>("fkExpires", &Intro::fk_expires),
    key<Required>("fkSig", &Intro::fk_sig),
    key<Required>("invite", &Intro::invite),
    key<Required>("reqId", &Intro::req_id),
    key<Always>("greeting", &Intro::greeting),
    key<Always>("username", &Intro::username),
    key<WhenNotEmpty>("avatar", &Intro::avatar),
    key<WhenNotEmpty>("avatarVer", &Intro::avatar_ver),
};

constexpr auto friendRequestKeys = std::tuple{
    key<Required>("sid", &FriendRequest::sid),         key<Required>("at", &FriendRequest::at),
    key<Always>("intro", &FriendRequest::intro),       key<Always>("reqId", &FriendRequest::reqId),
    key<Always>("greeting", &FriendRequest::greeting), key<Always>("username", &FriendRequest::username),
};

// "sentAt" is not among the required keys, since pendingFromJson supplies a value for it.
constexpr auto pendingKeys = std::tuple{
    key<Required>("peerSid", &PendingRequest::peerSid),
    key<Required>("myFk", &PendingRequest::myFk),
    key<Required>("reqId", &PendingRequest::reqId),
    key<Required>("peerIk", &PendingRequest::peerIk),
    key<Required>("peerDkPub", &PendingRequest::peerDkPub),
    key<Always>("verified", &PendingRequest::verified),
    key<Always>("note", &PendingRequest::note),
    key<Always>("greeting", &PendingRequest::greeting),
    key<Always>("renew", &PendingRequest::renew),
    key<Always>("peerName", &PendingRequest::peerName),
    key<Always>("sentAt", &PendingRequest::sentAt),
    key<WhenNotEmpty>("ownMk", &PendingRequest::ownMk),
    key<WhenNotEmpty>("ownBooks", &PendingRequest::ownBooks),
};

constexpr auto linkPresetKeys = std::tuple{
    key<Required>("url", &LinkPreset::url),
    key<WhenNotEmpty>("rootToken", &LinkPreset::rootToken),
    key<WhenNonZero>("lifetime", &LinkPreset::lifetime),
    key<WhenNotEmpty>("callback", &LinkPreset::callback),
    key<WhenNotEmpty>("ext", &LinkPreset::ext),
};

}  // namespace

Json introToJson(const Intro& intro) { return writeObject(intro, introKeys); }
Intro introFromJson(const Json& json) { return readObject<Intro>(json, introKeys); }

Json friendRequestToJson(const FriendRequest& request) { return writeObject(request, friendRequestKeys); }
FriendRequest friendRequestFromJson(const Json& json) {
  return readObject<FriendRequest>(json, friendRequestKeys);
}

Json pendingToJson(const PendingRequest& request) { return writeObject(request, pendingKeys); }

// Takes a second argument, unlike the other readers here, because the fallback send time comes
// from the caller.
PendingRequest pendingFromJson(const Json& json, Time now) {
  // The fallback must be in place before the keys are read, so that a stored "sentAt" replaces it.
  // Set afterwards, it would overwrite the stored time and each load would restart the request's
  // week.
  PendingRequest request{.sentAt = now};
  readKeys(json, request, pendingKeys);
  return request;
}

Json linkPresetToJson(const LinkPreset& preset) { return writeObject(preset, linkPresetKeys); }
LinkPreset linkPresetFromJson(const Json& json) { return readObject<LinkPreset>(json, linkPresetKeys); }

}  // namespace velaro::app::models
