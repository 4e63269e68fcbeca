/*
 * Declares the messaging calls, which fall into families that pass bytes to one another. The
 * encode_ rows build bytes from typed parts, the with_ rows take such bytes as inner and give
 * bytes again, and decode_message turns inner bytes into an InboundOf. Beside them stand rows that
 * make and verify keys, seal and open content, and sign. Times such as now and ts are arguments,
 * so a caller decides what moment a call works with. The rows are sync except seal_pin and
 * open_pin.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"
#include "wire/message_body_records.h"
#include "wire/messaging_records.h"

// Rows of the API table: the messaging module.
namespace velaro::wire::api {

// No kind is passed, unlike decode_group_payload, so the bytes themselves have to tell what they
// hold. Malformed input comes back as a failure.
template <class V>
struct DecodeMessageArgs {
  wire::BytesOf<V> inner;
  static constexpr auto fields() {
    using R = DecodeMessageArgs;
    return std::tuple{&R::inner};
  }
};

using DecodeMessage = wire::Row<14, "decode_message", wire::Mode::sync, wire::Module::messaging,
                                DecodeMessageArgs, InboundOf, wire::Failure::can_fail>;

// Uses the full MessageHeaderOf, as the link, location and text encoders do, so it needs no
// separate gid argument.
template <class V>
struct EncodeCardArgs {
  MessageHeaderOf<V> header;
  CardInfoOf<V> card;
  wire::StringOf<V> content;
  static constexpr auto fields() {
    using R = EncodeCardArgs;
    return std::tuple{&R::header, &R::card, &R::content};
  }
};

using EncodeCard = wire::Row<24, "encode_card", wire::Mode::sync, wire::Module::messaging, EncodeCardArgs,
                             wire::BytesValue, wire::Failure::cannot_fail>;

// The header describes the edit itself, while target_id names the message it applies to. Both
// target_id and content are strings, so a swap compiles.
template <class V>
struct EncodeEditArgs {
  // This header type has no gid; with_gid is the row that takes encoded bytes together with one.
  HeaderWithoutGidOf<V> header;
  wire::StringOf<V> target_id;
  wire::StringOf<V> content;
  static constexpr auto fields() {
    using R = EncodeEditArgs;
    return std::tuple{&R::header, &R::target_id, &R::content};
  }
};

using EncodeEdit = wire::Row<25, "encode_edit", wire::Mode::sync, wire::Module::messaging, EncodeEditArgs,
                             wire::BytesValue, wire::Failure::cannot_fail>;

// Takes the whole FkKeysOf record that new_fk returns, so the result of that call can be passed on
// without picking it apart.
template <class V>
struct EncodeFkArgs {
  FkKeysOf<V> fk;
  static constexpr auto fields() {
    using R = EncodeFkArgs;
    return std::tuple{&R::fk};
  }
};

using EncodeFk = wire::Row<26, "encode_fk", wire::Mode::sync, wire::Module::messaging, EncodeFkArgs,
                           wire::BytesValue, wire::Failure::cannot_fail>;

// Takes id, from and ts one by one where the other link encoder takes a header record.
template <class V>
struct EncodeGroupLinkArgs {
  wire::StringOf<V> id;
  wire::StringOf<V> from;
  std::int64_t ts = 0;
  wire::StringOf<V> url;
  // Required here, but optional in encode_link.
  LinkAuthInfoOf<V> auth;
  // sids and tokens are two separate lists; the record itself does not tie their lengths together,
  // so a caller that pairs them has to keep them in step.
  wire::ListOf<V, wire::StringOf<V>> sids;
  wire::ListOf<V, wire::BytesOf<V>> tokens;
  static constexpr auto fields() {
    using R = EncodeGroupLinkArgs;
    return std::tuple{&R::id, &R::from, &R::ts, &R::url, &R::auth, &R::sids, &R::tokens};
  }
};

using EncodeGroupLink = wire::Row<27, "encode_group_link", wire::Mode::sync, wire::Module::messaging,
                                  EncodeGroupLinkArgs, wire::BytesValue, wire::Failure::cannot_fail>;

// Like encode_group_link it spells out id, from and ts. The kind is free text and the row is
// cannot_fail, so a wrong kind is not reported.
template <class V>
struct EncodeIntroArgs {
  wire::StringOf<V> kind;
  wire::StringOf<V> id;
  wire::StringOf<V> from;
  std::int64_t ts = 0;
  // The same record type that verify_intro checks.
  IntroOf<V> intro;
  static constexpr auto fields() {
    using R = EncodeIntroArgs;
    return std::tuple{&R::kind, &R::id, &R::from, &R::ts, &R::intro};
  }
};

using EncodeIntro = wire::Row<29, "encode_intro", wire::Mode::sync, wire::Module::messaging, EncodeIntroArgs,
                              wire::BytesValue, wire::Failure::cannot_fail>;

// The keybook arrives as finished bytes and not as a record, so it is built before this call.
template <class V>
struct EncodeKeybookMsgArgs {
  HeaderWithoutGidOf<V> header;
  wire::BytesOf<V> keybook;
  static constexpr auto fields() {
    using R = EncodeKeybookMsgArgs;
    return std::tuple{&R::header, &R::keybook};
  }
};

using EncodeKeybookMsg = wire::Row<30, "encode_keybook_msg", wire::Mode::sync, wire::Module::messaging,
                                   EncodeKeybookMsgArgs, wire::BytesValue, wire::Failure::cannot_fail>;

// Carries a url and no content text, unlike the card and location encoders.
template <class V>
struct EncodeLinkArgs {
  MessageHeaderOf<V> header;
  wire::StringOf<V> url;
  // Leave it empty for a link without auth; that is a state of its own, distinct from an auth
  // record with empty fields.
  std::optional<LinkAuthInfoOf<V>> auth;
  static constexpr auto fields() {
    using R = EncodeLinkArgs;
    return std::tuple{&R::header, &R::url, &R::auth};
  }
};

using EncodeLink = wire::Row<31, "encode_link", wire::Mode::sync, wire::Module::messaging, EncodeLinkArgs,
                             wire::BytesValue, wire::Failure::cannot_fail>;

// Same shape as encode_card with a location in place of the card: header first, then the typed
// part, then the text.
template <class V>
struct EncodeLocationArgs {
  MessageHeaderOf<V> header;
  LocationInfoOf<V> location;
  wire::StringOf<V> content;
  static constexpr auto fields() {
    using R = EncodeLocationArgs;
    return std::tuple{&R::header, &R::location, &R::content};
  }
};

using EncodeLocation = wire::Row<32, "encode_location", wire::Mode::sync, wire::Module::messaging,
                                 EncodeLocationArgs, wire::BytesValue, wire::Failure::cannot_fail>;

// Has no separate content argument, so whatever text goes with the media has to be inside
// MediaInfoOf.
template <class V>
struct EncodeMediaArgs {
  HeaderWithoutGidOf<V> header;
  MediaInfoOf<V> media;
  static constexpr auto fields() {
    using R = EncodeMediaArgs;
    return std::tuple{&R::header, &R::media};
  }
};

using EncodeMedia = wire::Row<33, "encode_media", wire::Mode::sync, wire::Module::messaging, EncodeMediaArgs,
                              wire::BytesValue, wire::Failure::cannot_fail>;

// One row serves both directions, and pinned carries the wanted state. As it starts out false,
// pinning needs an explicit true.
template <class V>
struct EncodePinArgs {
  HeaderWithoutGidOf<V> header;
  wire::StringOf<V> target_id;
  bool pinned = false;
  static constexpr auto fields() {
    using R = EncodePinArgs;
    return std::tuple{&R::header, &R::target_id, &R::pinned};
  }
};

using EncodePin = wire::Row<34, "encode_pin", wire::Mode::sync, wire::Module::messaging, EncodePinArgs,
                            wire::BytesValue, wire::Failure::cannot_fail>;

// One of two encoders here that can fail, so its result has to be checked even where other encode_
// results are used directly.
template <class V>
struct EncodeReactionArgs {
  HeaderWithoutGidOf<V> header;
  wire::StringOf<V> target_id;
  wire::StringOf<V> emoji;
  // False adds the reaction; true takes it back, with the same target_id and emoji to say which
  // one.
  bool remove = false;
  static constexpr auto fields() {
    using R = EncodeReactionArgs;
    return std::tuple{&R::header, &R::target_id, &R::emoji, &R::remove};
  }
};

using EncodeReaction = wire::Row<35, "encode_reaction", wire::Mode::sync, wire::Module::messaging,
                                 EncodeReactionArgs, wire::BytesValue, wire::Failure::can_fail>;

// Sends no content: the target_id alone says which message is meant.
template <class V>
struct EncodeRecallArgs {
  HeaderWithoutGidOf<V> header;
  wire::StringOf<V> target_id;
  static constexpr auto fields() {
    using R = EncodeRecallArgs;
    return std::tuple{&R::header, &R::target_id};
  }
};

using EncodeRecall = wire::Row<36, "encode_recall", wire::Mode::sync, wire::Module::messaging,
                               EncodeRecallArgs, wire::BytesValue, wire::Failure::cannot_fail>;

// ids is a list, so one receipt can cover several messages, for example three messages of one kind
// read together. Messages of different kinds need a receipt each.
template <class V>
struct EncodeReceiptArgs {
  HeaderWithoutGidOf<V> header;
  wire::StringOf<V> kind;
  wire::ListOf<V, wire::StringOf<V>> ids;
  static constexpr auto fields() {
    using R = EncodeReceiptArgs;
    return std::tuple{&R::header, &R::kind, &R::ids};
  }
};

using EncodeReceipt = wire::Row<37, "encode_receipt", wire::Mode::sync, wire::Module::messaging,
                                EncodeReceiptArgs, wire::BytesValue, wire::Failure::cannot_fail>;

// The other encoder that can fail. The content is sealed beforehand, so this call needs neither a
// key nor a PIN.
template <class V>
struct EncodeSealedArgs {
  HeaderWithoutGidOf<V> header;
  wire::BytesOf<V> sealed;
  static constexpr auto fields() {
    using R = EncodeSealedArgs;
    return std::tuple{&R::header, &R::sealed};
  }
};

using EncodeSealed = wire::Row<38, "encode_sealed", wire::Mode::sync, wire::Module::messaging,
                               EncodeSealedArgs, wire::BytesValue, wire::Failure::can_fail>;

// kind comes before the header here, while encode_receipt puts the header first. Generic code
// follows the tuple, so the order must not be tidied up on one side alone.
template <class V>
struct EncodeSystemArgs {
  wire::StringOf<V> kind;
  HeaderWithoutGidOf<V> header;
  wire::BytesOf<V> payload;
  static constexpr auto fields() {
    using R = EncodeSystemArgs;
    return std::tuple{&R::kind, &R::header, &R::payload};
  }
};

using EncodeSystem = wire::Row<39, "encode_system", wire::Mode::sync, wire::Module::messaging,
                               EncodeSystemArgs, wire::BytesValue, wire::Failure::cannot_fail>;

// mentions is a list and not an optional, so a text without mentions passes an empty list.
template <class V>
struct EncodeTextArgs {
  MessageHeaderOf<V> header;
  wire::StringOf<V> text;
  wire::ListOf<V, wire::StringOf<V>> mentions;
  static constexpr auto fields() {
    using R = EncodeTextArgs;
    return std::tuple{&R::header, &R::text, &R::mentions};
  }
};

using EncodeText = wire::Row<40, "encode_text", wire::Mode::sync, wire::Module::messaging, EncodeTextArgs,
                             wire::BytesValue, wire::Failure::cannot_fail>;

// Binds std::optional to LinkAuthInfoOf so that a Row, which takes a template of V alone, can name
// it as its result.
template <class V>
using GroupLinkAuthValue = std::optional<LinkAuthInfoOf<V>>;

// The row is cannot_fail, so an empty optional is the answer whenever no auth is found for this
// sid, and a caller cannot learn the cause from it.
template <class V>
struct GroupLinkAuthArgs {
  wire::BytesOf<V> inner;
  wire::StringOf<V> sid;
  static constexpr auto fields() {
    using R = GroupLinkAuthArgs;
    return std::tuple{&R::inner, &R::sid};
  }
};

using GroupLinkAuth = wire::Row<59, "group_link_auth", wire::Mode::sync, wire::Module::messaging,
                                GroupLinkAuthArgs, GroupLinkAuthValue, wire::Failure::cannot_fail>;

// Turns pub bytes into bytes and cannot fail, so the declaration promises an answer for input of
// any length.
template <class V>
struct KeyIdOfArgs {
  wire::BytesOf<V> pub;
  static constexpr auto fields() {
    using R = KeyIdOfArgs;
    return std::tuple{&R::pub};
  }
};

using KeyIdOf = wire::Row<65, "key_id_of", wire::Mode::sync, wire::Module::messaging, KeyIdOfArgs,
                          wire::BytesValue, wire::Failure::cannot_fail>;

// The caller gives the creation time, which keeps the call free of a clock and lets tests use
// fixed times.
template <class V>
struct NewDeviceKeysArgs {
  wire::SecretOf<V> ik_seed;
  wire::StringOf<V> sid;
  std::int64_t created = 0;
  static constexpr auto fields() {
    using R = NewDeviceKeysArgs;
    return std::tuple{&R::ik_seed, &R::sid, &R::created};
  }
};

using NewDeviceKeys = wire::Row<68, "new_device_keys", wire::Mode::sync, wire::Module::messaging,
                                NewDeviceKeysArgs, DeviceKeysOf, wire::Failure::can_fail>;

// Takes dk_seed where new_device_keys takes ik_seed. Both are SecretOf, so the compiler does not
// notice the wrong seed.
template <class V>
struct NewEkArgs {
  wire::SecretOf<V> dk_seed;
  wire::StringOf<V> sid;
  std::int64_t now = 0;
  static constexpr auto fields() {
    using R = NewEkArgs;
    return std::tuple{&R::dk_seed, &R::sid, &R::now};
  }
};

using NewEk = wire::Row<69, "new_ek", wire::Mode::sync, wire::Module::messaging, NewEkArgs, EkKeysOf,
                        wire::Failure::can_fail>;

// sid stands before peer_sid here, but verify_fk takes peer_sid first. Both are strings, so
// copying the order from one call to the other compiles and mixes up the two sides.
template <class V>
struct NewFkArgs {
  wire::SecretOf<V> dk_seed;
  wire::StringOf<V> sid;
  wire::StringOf<V> peer_sid;
  std::int64_t now = 0;
  static constexpr auto fields() {
    using R = NewFkArgs;
    return std::tuple{&R::dk_seed, &R::sid, &R::peer_sid, &R::now};
  }
};

using NewFk = wire::Row<70, "new_fk", wire::Mode::sync, wire::Module::messaging, NewFkArgs, FkKeysOf,
                        wire::Failure::can_fail>;

// Extends the arguments of new_fk by seq and fk_pub, placed between peer_sid and now.
template <class V>
struct NewKeybookArgs {
  wire::SecretOf<V> dk_seed;
  wire::StringOf<V> sid;
  wire::StringOf<V> peer_sid;
  // Supplied by the caller, since the call is given no earlier keybook to count on from. It shares
  // its type with now, so do not exchange the two.
  std::int64_t seq = 0;
  wire::BytesOf<V> fk_pub;
  std::int64_t now = 0;
  static constexpr auto fields() {
    using R = NewKeybookArgs;
    return std::tuple{&R::dk_seed, &R::sid, &R::peer_sid, &R::seq, &R::fk_pub, &R::now};
  }
};

using NewKeybook = wire::Row<71, "new_keybook", wire::Mode::sync, wire::Module::messaging, NewKeybookArgs,
                             OwnKeybookOf, wire::Failure::can_fail>;

// Takes two keys, a secret mk_seed and the peer's bytes, where open_static takes one. A failure is
// the sign that the message could not be opened, so there are no partial bytes to use.
template <class V>
struct OpenMsgArgs {
  wire::SecretOf<V> mk_seed;
  wire::BytesOf<V> peer_fk;
  wire::StringOf<V> sid;
  wire::StringOf<V> id;
  std::int64_t ts = 0;
  wire::BytesOf<V> key_id;
  wire::BytesOf<V> eph;
  wire::BytesOf<V> nonce;
  wire::BytesOf<V> ct;
  static constexpr auto fields() {
    using R = OpenMsgArgs;
    // The last four entries are all bytes, so nothing but their order tells them apart; it matches
    // the order in open_static.
    return std::tuple{&R::mk_seed, &R::peer_fk, &R::sid,   &R::id, &R::ts,
                      &R::key_id,  &R::eph,     &R::nonce, &R::ct};
  }
};

using OpenMsg = wire::Row<76, "open_msg", wire::Mode::sync, wire::Module::messaging, OpenMsgArgs,
                          wire::BytesValue, wire::Failure::can_fail>;

// Async, unlike open_msg and open_static, so the caller cannot expect the result on return. A
// wrong PIN has no result type of its own and can show just as a failure.
template <class V>
struct OpenPinArgs {
  wire::BytesOf<V> sealed;
  wire::StringOf<V> pin;
  static constexpr auto fields() {
    using R = OpenPinArgs;
    return std::tuple{&R::sealed, &R::pin};
  }
};

using OpenPin = wire::Row<77, "open_pin", wire::Mode::async, wire::Module::messaging, OpenPinArgs,
                          PinOpenedOf, wire::Failure::can_fail>;

// From sid to ct the arguments are the same as in open_msg; the difference is in front, where kind
// and a single seed replace the two keys.
template <class V>
struct OpenStaticArgs {
  // A string, as in seal_static, which also takes its kind first.
  wire::StringOf<V> kind;
  wire::SecretOf<V> seed;
  wire::StringOf<V> sid;
  wire::StringOf<V> id;
  std::int64_t ts = 0;
  wire::BytesOf<V> key_id;
  wire::BytesOf<V> eph;
  wire::BytesOf<V> nonce;
  wire::BytesOf<V> ct;
  static constexpr auto fields() {
    using R = OpenStaticArgs;
    return std::tuple{&R::kind, &R::seed, &R::sid, &R::id, &R::ts, &R::key_id, &R::eph, &R::nonce, &R::ct};
  }
};

using OpenStatic = wire::Row<78, "open_static", wire::Mode::sync, wire::Module::messaging, OpenStaticArgs,
                             wire::BytesValue, wire::Failure::can_fail>;

// Takes the sealed bytes but no PIN, so the hint can be shown before the user is asked for one.
// The bytes may not parse, so the row can fail.
template <class V>
struct PinHintArgs {
  wire::BytesOf<V> sealed;
  static constexpr auto fields() {
    using R = PinHintArgs;
    return std::tuple{&R::sealed};
  }
};

using PinHint = wire::Row<79, "pin_hint", wire::Mode::sync, wire::Module::messaging, PinHintArgs,
                          wire::StringValue, wire::Failure::can_fail>;

// The sending side of open_msg: a secret seed of one's own and the peer's bytes, then sid, id and
// ts, then the plain content. The result is a SealedOf record, not one byte array.
template <class V>
struct SealMsgArgs {
  wire::SecretOf<V> seed;
  wire::BytesOf<V> peer_mk;
  wire::StringOf<V> sid;
  wire::StringOf<V> id;
  std::int64_t ts = 0;
  wire::BytesOf<V> plain;
  static constexpr auto fields() {
    using R = SealMsgArgs;
    return std::tuple{&R::seed, &R::peer_mk, &R::sid, &R::id, &R::ts, &R::plain};
  }
};

using SealMsg = wire::Row<83, "seal_msg", wire::Mode::sync, wire::Module::messaging, SealMsgArgs, SealedOf,
                          wire::Failure::can_fail>;

// Async like open_pin, and it gives bytes, the type that open_pin and pin_hint take as sealed.
template <class V>
struct SealPinArgs {
  wire::StringOf<V> text;
  // Optional, while text is not: a sealed message without media leaves this empty, and one without
  // text passes an empty string.
  std::optional<MediaInfoOf<V>> media;
  // pin and hint are neighbouring strings, so take care with their order: pin_hint gives back a
  // string without asking for a PIN.
  wire::StringOf<V> pin;
  wire::StringOf<V> hint;
  static constexpr auto fields() {
    using R = SealPinArgs;
    return std::tuple{&R::text, &R::media, &R::pin, &R::hint};
  }
};

using SealPin = wire::Row<84, "seal_pin", wire::Mode::async, wire::Module::messaging, SealPinArgs,
                          wire::BytesValue, wire::Failure::can_fail>;

// Takes no secret at all: the key is given as pub bytes, while open_static needs a SecretOf seed.
// The result is the same SealedOf type as that of seal_msg, so later steps can treat both alike.
template <class V>
struct SealStaticArgs {
  wire::StringOf<V> kind;
  wire::BytesOf<V> pub;
  wire::StringOf<V> sid;
  wire::StringOf<V> id;
  std::int64_t ts = 0;
  wire::BytesOf<V> plain;
  static constexpr auto fields() {
    using R = SealStaticArgs;
    return std::tuple{&R::kind, &R::pub, &R::sid, &R::id, &R::ts, &R::plain};
  }
};

using SealStatic = wire::Row<85, "seal_static", wire::Mode::sync, wire::Module::messaging, SealStaticArgs,
                             SealedOf, wire::Failure::can_fail>;

// sid, uid, expires and code stand in the same order in verify_invite. Keep the two in step when a
// signed value is added, or the verifier has no way to be given it.
template <class V>
struct SignInviteArgs {
  wire::SecretOf<V> dk_seed;
  wire::StringOf<V> sid;
  wire::StringOf<V> uid;
  std::int64_t expires = 0;
  wire::StringOf<V> code;
  static constexpr auto fields() {
    using R = SignInviteArgs;
    return std::tuple{&R::dk_seed, &R::sid, &R::uid, &R::expires, &R::code};
  }
};

using SignInvite = wire::Row<88, "sign_invite", wire::Mode::sync, wire::Module::messaging, SignInviteArgs,
                             wire::BytesValue, wire::Failure::can_fail>;

// The body is bytes and not optional, so a request without one passes an empty array.
template <class V>
struct SignRequestArgs {
  wire::SecretOf<V> dk_seed;
  wire::StringOf<V> method;
  wire::StringOf<V> path;
  std::int64_t ts = 0;
  wire::BytesOf<V> body;
  static constexpr auto fields() {
    using R = SignRequestArgs;
    return std::tuple{&R::dk_seed, &R::method, &R::path, &R::ts, &R::body};
  }
};

using SignRequest = wire::Row<89, "sign_request", wire::Mode::sync, wire::Module::messaging, SignRequestArgs,
                              wire::BytesValue, wire::Failure::can_fail>;

// The nonce is a string here but bytes in open_msg and open_static, so the two are not
// interchangeable.
template <class V>
struct SignWsAuthArgs {
  wire::SecretOf<V> dk_seed;
  wire::StringOf<V> sid;
  wire::StringOf<V> nonce;
  std::int64_t ts = 0;
  static constexpr auto fields() {
    using R = SignWsAuthArgs;
    return std::tuple{&R::dk_seed, &R::sid, &R::nonce, &R::ts};
  }
};

using SignWsAuth = wire::Row<90, "sign_ws_auth", wire::Mode::sync, wire::Module::messaging, SignWsAuthArgs,
                             wire::BytesValue, wire::Failure::can_fail>;

// The arguments come in groups: sid and ik, the dk values with their signature, the ek values with
// theirs, and now at the end. ek has an expiry and dk has just a creation time. Success gives a
// PeerBundleOf, so later code can ask for that type and not for loose bytes.
template <class V>
struct VerifyBundleArgs {
  wire::StringOf<V> sid;
  wire::BytesOf<V> ik;
  wire::BytesOf<V> dk_pub;
  std::int64_t dk_created = 0;
  wire::BytesOf<V> dk_sig;
  wire::BytesOf<V> ek_pub;
  std::int64_t ek_created = 0;
  std::int64_t ek_expires = 0;
  wire::BytesOf<V> ek_sig;
  std::int64_t now = 0;
  static constexpr auto fields() {
    using R = VerifyBundleArgs;
    // Four of the ten entries are times of one type and six are strings or bytes, so check the
    // position of each when editing.
    return std::tuple{&R::sid,    &R::ik,         &R::dk_pub,     &R::dk_created, &R::dk_sig,
                      &R::ek_pub, &R::ek_created, &R::ek_expires, &R::ek_sig,     &R::now};
  }
};

using VerifyBundle = wire::Row<92, "verify_bundle", wire::Mode::sync, wire::Module::messaging,
                               VerifyBundleArgs, PeerBundleOf, wire::Failure::can_fail>;

// The peer's sid and key come before the own sid, the reverse of new_fk. Success gives a PeerFkOf
// in place of the raw fk bytes.
template <class V>
struct VerifyFkArgs {
  wire::BytesOf<V> fk;
  wire::StringOf<V> peer_sid;
  wire::BytesOf<V> peer_dk;
  wire::StringOf<V> sid;
  std::int64_t now = 0;
  static constexpr auto fields() {
    using R = VerifyFkArgs;
    return std::tuple{&R::fk, &R::peer_sid, &R::peer_dk, &R::sid, &R::now};
  }
};

using VerifyFk = wire::Row<93, "verify_fk", wire::Mode::sync, wire::Module::messaging, VerifyFkArgs, PeerFkOf,
                           wire::Failure::can_fail>;

// Returns no value: the caller already holds the intro, so success just says that it may be used
// for this sid at this time.
template <class V>
struct VerifyIntroArgs {
  IntroOf<V> intro;
  wire::StringOf<V> sid;
  std::int64_t now = 0;
  static constexpr auto fields() {
    using R = VerifyIntroArgs;
    return std::tuple{&R::intro, &R::sid, &R::now};
  }
};

using VerifyIntro = wire::Row<94, "verify_intro", wire::Mode::sync, wire::Module::messaging, VerifyIntroArgs,
                              wire::NoValue, wire::Failure::can_fail>;

// Frames the four values of sign_invite with the public key in front and the signature at the end.
// Like verify_intro it has no value, so the outcome itself is the verdict.
template <class V>
struct VerifyInviteArgs {
  wire::BytesOf<V> dk_pub;
  wire::StringOf<V> sid;
  wire::StringOf<V> uid;
  std::int64_t expires = 0;
  wire::StringOf<V> code;
  wire::BytesOf<V> sig;
  static constexpr auto fields() {
    using R = VerifyInviteArgs;
    return std::tuple{&R::dk_pub, &R::sid, &R::uid, &R::expires, &R::code, &R::sig};
  }
};

using VerifyInvite = wire::Row<95, "verify_invite", wire::Mode::sync, wire::Module::messaging,
                               VerifyInviteArgs, wire::NoValue, wire::Failure::can_fail>;

// Has the same shape as verify_fk, with keybook in place of fk, so the same warning about the
// order of peer_sid and sid holds.
template <class V>
struct VerifyKeybookArgs {
  wire::BytesOf<V> keybook;
  wire::StringOf<V> peer_sid;
  wire::BytesOf<V> peer_dk;
  wire::StringOf<V> sid;
  std::int64_t now = 0;
  static constexpr auto fields() {
    using R = VerifyKeybookArgs;
    return std::tuple{&R::keybook, &R::peer_sid, &R::peer_dk, &R::sid, &R::now};
  }
};

using VerifyKeybook = wire::Row<96, "verify_keybook", wire::Mode::sync, wire::Module::messaging,
                                VerifyKeybookArgs, PeerKeybookOf, wire::Failure::can_fail>;

// Like the other with_ rows it takes finished bytes and can fail, since inner may not be a message
// at all.
template <class V>
struct WithBurnArgs {
  wire::BytesOf<V> inner;
  // Unsigned 32 bits, so a negative time cannot be expressed. The default is zero, so a caller has
  // to set a real duration.
  std::uint32_t ttl_seconds = 0;
  static constexpr auto fields() {
    using R = WithBurnArgs;
    return std::tuple{&R::inner, &R::ttl_seconds};
  }
};

using WithBurn = wire::Row<100, "with_burn", wire::Mode::sync, wire::Module::messaging, WithBurnArgs,
                           wire::BytesValue, wire::Failure::can_fail>;

// The gid is bytes here, while LocalDb_group takes it as a string, so one form cannot be passed
// for the other.
template <class V>
struct WithGidArgs {
  wire::BytesOf<V> inner;
  wire::BytesOf<V> gid;
  static constexpr auto fields() {
    using R = WithGidArgs;
    return std::tuple{&R::inner, &R::gid};
  }
};

using WithGid = wire::Row<101, "with_gid", wire::Mode::sync, wire::Module::messaging, WithGidArgs,
                          wire::BytesValue, wire::Failure::can_fail>;

// Gives bytes and leaves the caller's inner value as it was, so go on with the result and not with
// the input.
template <class V>
struct WithNoticeArgs {
  wire::BytesOf<V> inner;
  wire::StringOf<V> notice_id;
  static constexpr auto fields() {
    using R = WithNoticeArgs;
    return std::tuple{&R::inner, &R::notice_id};
  }
};

using WithNotice = wire::Row<102, "with_notice", wire::Mode::sync, wire::Module::messaging, WithNoticeArgs,
                             wire::BytesValue, wire::Failure::can_fail>;

// Has no argument beside inner, not even a PIN: calling the row is the whole instruction.
template <class V>
struct WithPinArgs {
  wire::BytesOf<V> inner;
  static constexpr auto fields() {
    using R = WithPinArgs;
    return std::tuple{&R::inner};
  }
};

using WithPin = wire::Row<103, "with_pin", wire::Mode::sync, wire::Module::messaging, WithPinArgs,
                          wire::BytesValue, wire::Failure::can_fail>;

// reply_to is a string id like target_id in encode_edit, but it is added to an encoded message and
// not given to the encoder.
template <class V>
struct WithReplyArgs {
  wire::BytesOf<V> inner;
  wire::StringOf<V> reply_to;
  static constexpr auto fields() {
    using R = WithReplyArgs;
    return std::tuple{&R::inner, &R::reply_to};
  }
};

using WithReply = wire::Row<104, "with_reply", wire::Mode::sync, wire::Module::messaging, WithReplyArgs,
                            wire::BytesValue, wire::Failure::can_fail>;

// Since inner and the result are both bytes, the with_ rows can be chained: the result of
// with_reply can be the inner of this call. Check each step for failure before passing its bytes
// on.
template <class V>
struct WithSenderNameArgs {
  wire::BytesOf<V> inner;
  wire::StringOf<V> sender_name;
  static constexpr auto fields() {
    using R = WithSenderNameArgs;
    return std::tuple{&R::inner, &R::sender_name};
  }
};

using WithSenderName = wire::Row<105, "with_sender_name", wire::Mode::sync, wire::Module::messaging,
                                 WithSenderNameArgs, wire::BytesValue, wire::Failure::can_fail>;

}  // namespace velaro::wire::api
