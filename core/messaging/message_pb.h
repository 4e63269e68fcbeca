/*
 * Describes each record as a plain struct whose fields() table ties members to protocol-buffer
 * field numbers, from which the generic codec writes and reads it. The numbers are the wire
 * contract: members may be renamed or reordered, but a changed number makes existing bytes read
 * differently. Nested records are optional where their absence must be told from an empty one,
 * while plain strings, numbers and flags read as their defaults when left out. Message is the
 * outer record; FriendIntro and Keybook are encoded separately and travel as bytes in the payload
 * of a System record.
 */
#pragma once

// The inner message format: the protocol-buffer records that travel sealed
// between sub-accounts, and the friend-introduction and keybook records.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/bytes.h"
#include "base/error.h"
#include "protobuf/record.h"

namespace velaro::messaging::pb {

using protobuf::field;

// A record of its own, not a bare number in Options, so that no Burn at all differs from a Burn
// whose ttl_s is 0.
struct Burn {
  std::uint32_t ttl_s = 0;
  static constexpr auto fields() { return std::tuple{field(1, &Burn::ttl_s)}; }
  bool operator==(const Burn&) const = default;
};

struct Options {
  std::string reply_to;
  std::optional<Burn> burn;
  bool no_forward = false;
  bool pin = false;
  std::string notice_id;
  static constexpr auto fields() {
    // Number 5 is skipped and notice_id has 6; closing the gap would change how existing bytes are
    // read.
    return std::tuple{field(1, &Options::reply_to), field(2, &Options::burn), field(3, &Options::no_forward),
                      field(4, &Options::pin), field(6, &Options::notice_id)};
  }
  bool operator==(const Options&) const = default;
};

// Serves both as the body of a message and as the new content inside Edit, so a change here
// affects both.
struct Text {
  std::string content;
  std::vector<std::string> mentions;
  bool link = false;
  static constexpr auto fields() {
    return std::tuple{field(1, &Text::content), field(2, &Text::mentions), field(3, &Text::link)};
  }
  bool operator==(const Text&) const = default;
};

// Also used for PIN-sealed content, where the whole record sits inside the ciphertext.
struct Media {
  std::string kind;
  std::string url;
  Bytes file_key;
  Bytes ct_sha256;
  // Unsigned on the wire while the API side is signed; decode_inbound refuses a media size beyond
  // the signed 64-bit range.
  std::uint64_t ct_size = 0;
  std::string name;
  std::string mime;
  std::uint64_t size = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t duration_ms = 0;
  Bytes thumb;
  std::uint64_t expires = 0;
  std::string caption;
  bool sticker = false;
  static constexpr auto fields() {
    // Numbers 1 to 15 fit a one-byte tag, and all of them are taken: 15 gives (15 << 3) | 0 = 120
    // for the flag, while a field 16 would need two bytes.
    return std::tuple{field(1, &Media::kind),      field(2, &Media::url),         field(3, &Media::file_key),
                      field(4, &Media::ct_sha256), field(5, &Media::ct_size),     field(6, &Media::name),
                      field(7, &Media::mime),      field(8, &Media::size),        field(9, &Media::width),
                      field(10, &Media::height),   field(11, &Media::duration_ms), field(12, &Media::thumb),
                      field(13, &Media::expires),  field(14, &Media::caption),    field(15, &Media::sticker)};
  }
  bool operator==(const Media&) const = default;
};

struct Location {
  double lat = 0;
  double lng = 0;
  float accuracy = 0;  // 32 bits on the wire, although the API record carries 64
  std::string name;
  std::string address;
  static constexpr auto fields() {
    return std::tuple{field(1, &Location::lat), field(2, &Location::lng), field(3, &Location::accuracy),
                      field(4, &Location::name), field(5, &Location::address)};
  }
  // Compares floating-point members directly, so a record with a NaN coordinate is unequal even to
  // its own copy.
  bool operator==(const Location&) const = default;
};

// With plain strings throughout, a field that was left out and one sent empty look the same after
// decoding.
struct Card {
  std::string sid;
  std::string username;
  std::string invite;
  std::string avatar;
  std::string nickname;
  static constexpr auto fields() {
    return std::tuple{field(1, &Card::sid), field(2, &Card::username), field(3, &Card::invite),
                      field(4, &Card::avatar), field(5, &Card::nickname)};
  }
  bool operator==(const Card&) const = default;
};

// Pairs one member's SID with that member's own gen_token, so that a group link message can carry
// a different token for each.
struct LinkMember {
  std::string sid;
  Bytes gen_token;
  static constexpr auto fields() { return std::tuple{field(1, &LinkMember::sid), field(2, &LinkMember::gen_token)}; }
  bool operator==(const LinkMember&) const = default;
};

// Has a gen_token of its own besides those in members; member_link_auth looks up the authorisation
// for a single SID.
struct LinkAuth {
  Bytes gen_token;
  std::uint64_t exp = 0;
  std::string callback;
  std::string ext;
  std::vector<LinkMember> members;
  static constexpr auto fields() {
    return std::tuple{field(1, &LinkAuth::gen_token), field(2, &LinkAuth::exp), field(3, &LinkAuth::callback),
                      field(4, &LinkAuth::ext), field(5, &LinkAuth::members)};
  }
  bool operator==(const LinkAuth&) const = default;
};

// One kind applies to the whole list of ids, so ids of different kinds need separate receipts.
struct Receipt {
  std::string kind;
  std::vector<std::string> ids;
  static constexpr auto fields() { return std::tuple{field(1, &Receipt::kind), field(2, &Receipt::ids)}; }
  bool operator==(const Receipt&) const = default;
};

// Wraps a single string so that Message can show by presence alone that it holds a recall.
struct Recall {
  std::string target_id;
  static constexpr auto fields() { return std::tuple{field(1, &Recall::target_id)}; }
  bool operator==(const Recall&) const = default;
};

// A false flag is a default value, so a record that arrives with only target_id reads as pinned =
// false.
struct Pin {
  std::string target_id;
  bool pinned = false;
  static constexpr auto fields() { return std::tuple{field(1, &Pin::target_id), field(2, &Pin::pinned)}; }
  bool operator==(const Pin&) const = default;
};

struct Edit {
  std::string target_id;
  // Optional, so an edit without text can be told from an edit to empty text.
  std::optional<Text> text;
  static constexpr auto fields() { return std::tuple{field(1, &Edit::target_id), field(2, &Edit::text)}; }
  bool operator==(const Edit&) const = default;
};

// Adding and removing share this record; remove defaults to false, so a record without the flag
// reads as an addition.
struct Reaction {
  std::string target_id;
  std::string emoji;
  bool remove = false;
  static constexpr auto fields() {
    return std::tuple{field(1, &Reaction::target_id), field(2, &Reaction::emoji), field(3, &Reaction::remove)};
  }
  bool operator==(const Reaction&) const = default;
};

// Carries what open_pin needs besides the PIN. The Argon2id costs travel with each record, so
// records sealed under other supported costs still open after the defaults change. The hint stands
// outside the ciphertext, which lets pin_hint read it without a key.
struct PinSealed {
  Bytes salt;
  std::uint32_t kdf_m_kib = 0;
  std::uint32_t kdf_t = 0;
  Bytes nonce;
  Bytes ct;
  std::string hint;
  static constexpr auto fields() {
    return std::tuple{field(1, &PinSealed::salt), field(2, &PinSealed::kdf_m_kib), field(3, &PinSealed::kdf_t),
                      field(4, &PinSealed::nonce), field(5, &PinSealed::ct),       field(6, &PinSealed::hint)};
  }
  bool operator==(const PinSealed&) const = default;
};

// The kind tells how to read the payload: "friend_req", "friend_accept" and "fk_renew" hold an
// encoded FriendIntro, "keybook" an encoded Keybook. The payload is plain bytes here, so a
// malformed one does not stop the outer Message from decoding.
struct System {
  std::string kind;
  Bytes payload;
  static constexpr auto fields() { return std::tuple{field(1, &System::kind), field(2, &System::payload)}; }
  bool operator==(const System&) const = default;
};

// Nothing in the type limits a message to one content record, so readers must choose when several
// are set; open_pin, for example, takes media before text. The introduction and keybook builders
// set v to 1, while PIN-sealed content leaves it 0.
struct Message {
  std::uint32_t v = 0;
  std::string id;
  std::string from;
  // Filled in for keybook messages and left empty by encode_intro.
  Bytes fk_hash;
  Bytes gid;
  std::uint64_t ts = 0;
  std::optional<Options> opt;
  std::string sender_name;
  std::optional<Text> text;
  std::optional<Media> media;
  std::optional<Location> location;
  std::optional<Card> card;
  std::optional<LinkAuth> link_auth;
  std::optional<Receipt> receipt;
  std::optional<Recall> recall;
  std::optional<Pin> pin;
  std::optional<Edit> edit;
  std::optional<Reaction> reaction;
  std::optional<PinSealed> sealed;
  std::optional<System> system;
  static constexpr auto fields() {
    // The numbers have gaps at 9, 15 to 19, 25 to 29 and 31 to 39. From 16 up a tag takes two
    // bytes: system, field 40, gives (40 << 3) | 2 = 322, written C2 02.
    return std::tuple{field(1, &Message::v),          field(2, &Message::id),         field(3, &Message::from),
                      field(4, &Message::fk_hash),    field(5, &Message::gid),        field(6, &Message::ts),
                      field(7, &Message::opt),        field(8, &Message::sender_name), field(10, &Message::text),
                      field(11, &Message::media),     field(12, &Message::location),  field(13, &Message::card),
                      field(14, &Message::link_auth), field(20, &Message::receipt),   field(21, &Message::recall),
                      field(22, &Message::pin),       field(23, &Message::edit),      field(24, &Message::reaction),
                      field(30, &Message::sealed),    field(40, &Message::system)};
  }
  bool operator==(const Message&) const = default;
};

struct DkCert {
  Bytes dk_pub;
  std::uint64_t created = 0;
  Bytes sig;
  static constexpr auto fields() {
    return std::tuple{field(1, &DkCert::dk_pub), field(2, &DkCert::created), field(3, &DkCert::sig)};
  }
  bool operator==(const DkCert&) const = default;
};

// The recipient's SID is needed to check sig but is not stored here; verify_intro gets it from its
// caller.
struct Fk {
  Bytes pub;
  std::uint64_t created = 0;
  std::uint64_t expires = 0;
  Bytes sig;
  static constexpr auto fields() {
    return std::tuple{field(1, &Fk::pub), field(2, &Fk::created), field(3, &Fk::expires), field(4, &Fk::sig)};
  }
  bool operator==(const Fk&) const = default;
};

struct FriendIntro {
  std::string ns;
  std::string sid;
  Bytes ik;
  // Encoding through encode_intro always sets this and fk, but decoded bytes may lack either, so a
  // reader must test both before use.
  std::optional<DkCert> dk_cert;
  std::optional<Fk> fk;
  std::string invite;
  std::string req_id;
  std::string greeting;
  std::string username;
  std::string avatar;
  std::string avatar_ver;
  static constexpr auto fields() {
    return std::tuple{field(1, &FriendIntro::ns),       field(2, &FriendIntro::sid),
                      field(3, &FriendIntro::ik),       field(4, &FriendIntro::dk_cert),
                      field(5, &FriendIntro::fk),       field(6, &FriendIntro::invite),
                      field(7, &FriendIntro::req_id),   field(8, &FriendIntro::greeting),
                      field(9, &FriendIntro::username), field(10, &FriendIntro::avatar),
                      field(11, &FriendIntro::avatar_ver)};
  }
  bool operator==(const FriendIntro&) const = default;
};

// The signature covers the fields except pubs, plus the friend's SID, which is not stored. The
// keys are bound through book_hash.
struct Keybook {
  std::string sid;
  std::uint64_t seq = 0;
  std::uint64_t created = 0;
  std::uint64_t expires = 0;
  // All keys joined without separators, 1024 * 32 = 32768 bytes. As a repeated field each key
  // would cost two more bytes for tag and length, 34816 in total.
  Bytes pubs;
  Bytes book_hash;
  Bytes fk_hash;
  Bytes sig;
  static constexpr auto fields() {
    return std::tuple{field(1, &Keybook::sid),     field(2, &Keybook::seq),       field(3, &Keybook::created),
                      field(4, &Keybook::expires), field(5, &Keybook::pubs),      field(6, &Keybook::book_hash),
                      field(7, &Keybook::fk_hash), field(8, &Keybook::sig)};
  }
  bool operator==(const Keybook&) const = default;
};

}  // namespace velaro::messaging::pb

namespace velaro::messaging {

Bytes encode_message_pb(const pb::Message& message);
std::optional<pb::Message> decode_message_pb(ByteView bytes);
Bytes encode_pin_sealed_pb(const pb::PinSealed& sealed);
std::optional<pb::PinSealed> decode_pin_sealed_pb(ByteView bytes);
Bytes encode_friend_intro_pb(const pb::FriendIntro& intro);
std::optional<pb::FriendIntro> decode_friend_intro_pb(ByteView bytes);
Bytes encode_fk_pb(const pb::Fk& fk);
std::optional<pb::Fk> decode_fk_pb(ByteView bytes);
Bytes encode_keybook_pb(const pb::Keybook& keybook);
std::optional<pb::Keybook> decode_keybook_pb(ByteView bytes);

// "消息格式错误": what callers report for a `Message` or `PinSealed` that does
// not decode; the codec's own account of the failure is never passed on.
Error err_message_format();

}  // namespace velaro::messaging
