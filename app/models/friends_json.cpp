/*
 * Maps a friend and its keybooks to and from JSON, and can also write them as JSON text. Each type
 * has one key table that serves reading and both ways of writing, so the two outputs carry the
 * same members. A friend's JSON includes the seeds of its own one-time keys and its FK pairs, and
 * must be handled as secret.
 */
#include "models/friends_json.h"

#include "models/json_keys.h"
#include "models/key_records_json.h"

namespace velaro::app::models {

namespace {

// Only the key ids are kept with the book. The seeds are stored under the friend's "ownMk", and
// ownMkLeft counts an id only if its seed is there, so the two belong together.
constexpr auto ownKeybookKeys = std::tuple{
    key<Required>("seq", &OwnKeybook::seq),
    key<Required>("created", &OwnKeybook::created),
    key<Required>("expires", &OwnKeybook::expires),
    key<Required>("keyIds", &OwnKeybook::keyIds),
};

// The position is stored with the keys so that used ones are not taken again after loading: with
// 10 keys and next at 3, the next one taken is at index 3 and 7 are left.
constexpr auto peerKeybookKeys = std::tuple{
    key<Required>("seq", &PeerKeybook::seq),
    key<Required>("expires", &PeerKeybook::expires),
    key<Required>("pubs", &PeerKeybook::pubs),
    key<Required>("next", &PeerKeybook::next),
};

// The changed flag, the time of the last profile request, the peer's avatar image with its version
// and the cached key count have no entry. A friend read back starts with their defaults, and its
// first ownMkLeft call counts afresh. A new member that must survive a restart needs an entry
// here.
constexpr auto friendKeys = std::tuple{
    key<Required>("sid", &Friend::sid),
    key<WhenSet>("demo", &Friend::demo),
    key<Always>("note", &Friend::note),
    key<WhenNotEmpty>("avatar", &Friend::avatar),
    key<WhenNotEmpty>("peerAvatar", &Friend::peerAvatar),
    key<WhenNonZero>("peerAvatarAt", &Friend::peerAvatarAt),
    key<WhenNotEmpty>("peerAvatarVer", &Friend::peerAvatarVer),
    key<WhenSet>("muted", &Friend::muted),
    key<Always>("username", &Friend::username),
    key<WhenNotEmpty>("nickname", &Friend::nickname),
    key<Always>("verified", &Friend::verified),
    key<Always>("connected", &Friend::connected),
    key<Always>("reapplied", &Friend::reapplied),
    key<Always>("reapplyNote", &Friend::reapplyNote),
    key<Always>("relayMissing", &Friend::relayMissing),
    key<Always>("lastRefresh", &Friend::lastRefresh),
    key<Always>("peerIk", &Friend::peerIk),
    key<Always>("peerDkPub", &Friend::peerDkPub),
    key<Always>("peerDkCreated", &Friend::peerDkCreated),
    key<Always>("peerFkPub", &Friend::peerFkPub),
    key<Always>("peerFkCreated", &Friend::peerFkCreated),
    key<Always>("peerFkExpires", &Friend::peerFkExpires),
    key<Always>("peerFkPrev", &Friend::peerFkPrev),
    key<Always>("peerFkPrevExpires", &Friend::peerFkPrevExpires),
    key<Always>("myFk", &Friend::myFk),
    key<Always>("myFkPrev", &Friend::myFkPrev),
    key<Always>("myFkNext", &Friend::myFkNext),
    key<Always>("ownMk", &Friend::ownMk),
    key<Always>("ownBooks", &Friend::ownBooks),
    key<Always>("keybookRequestedAt", &Friend::keybookRequestedAt),
    key<Always>("peerBooks", &Friend::peerBooks),
    key<Always>("peerKeybookSeq", &Friend::peerKeybookSeq),
    key<WhenNotEmpty>("recalledEarly", &Friend::recalledEarly),
};

}  // namespace

Json friendToJson(const Friend& contact) { return writeObject(contact, friendKeys); }
QByteArray friendJsonText(const Friend& contact) { return writeObjectText(contact, friendKeys); }
Friend friendFromJson(const Json& json) { return readObject<Friend>(json, friendKeys); }

Json ownKeybookToJson(const OwnKeybook& book) { return writeObject(book, ownKeybookKeys); }
OwnKeybook ownKeybookFromJson(const Json& json) { return readObject<OwnKeybook>(json, ownKeybookKeys); }

Json peerKeybookToJson(const PeerKeybook& book) { return writeObject(book, peerKeybookKeys); }
PeerKeybook peerKeybookFromJson(const Json& json) { return readObject<PeerKeybook>(json, peerKeybookKeys); }

// These let a book be written by the text writer from the same table as its Json form, so a key
// added to the table appears in both.
void Codec<OwnKeybook>::writeText(JsonTextWriter& out, const OwnKeybook& book) {
  writeObjectText(out, book, ownKeybookKeys);
}
void Codec<PeerKeybook>::writeText(JsonTextWriter& out, const PeerKeybook& book) {
  writeObjectText(out, book, peerKeybookKeys);
}

}  // namespace velaro::app::models
