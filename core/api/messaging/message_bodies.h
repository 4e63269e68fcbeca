/*
 * Declares the three stages of an inner message body: build it, adjust it, read it back. An encode
 * function produces Bytes, with_ functions can then be applied in turn, each taking the bytes of
 * one body and returning those of the changed one, and decode_message turns received bytes into an
 * Inbound. No object carries state between the calls; the bytes are the only link.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "wire/api/messaging.h"
#include "wire/message_body_records.h"

// The inner message bodies: the builders, the decorators that change one part
// of a body, and the reading of a received body.
namespace velaro::api {

using EncodeTextArgs = wire::api::EncodeTextArgs<CoreVocabulary>;
using EncodeLinkArgs = wire::api::EncodeLinkArgs<CoreVocabulary>;
using EncodeCardArgs = wire::api::EncodeCardArgs<CoreVocabulary>;
using EncodeLocationArgs = wire::api::EncodeLocationArgs<CoreVocabulary>;
using EncodeMediaArgs = wire::api::EncodeMediaArgs<CoreVocabulary>;
using EncodeEditArgs = wire::api::EncodeEditArgs<CoreVocabulary>;
using EncodePinArgs = wire::api::EncodePinArgs<CoreVocabulary>;
using EncodeReactionArgs = wire::api::EncodeReactionArgs<CoreVocabulary>;
using EncodeRecallArgs = wire::api::EncodeRecallArgs<CoreVocabulary>;
using EncodeReceiptArgs = wire::api::EncodeReceiptArgs<CoreVocabulary>;
using EncodeSealedArgs = wire::api::EncodeSealedArgs<CoreVocabulary>;
using EncodeSystemArgs = wire::api::EncodeSystemArgs<CoreVocabulary>;
using EncodeGroupLinkArgs = wire::api::EncodeGroupLinkArgs<CoreVocabulary>;
using WithGidArgs = wire::api::WithGidArgs<CoreVocabulary>;

// The argument record is taken by value, so a caller that is done with it can move it in and spare
// a copy of its strings.
Bytes encode_text(EncodeTextArgs args);
Bytes encode_link(EncodeLinkArgs args);
Bytes encode_card(EncodeCardArgs args);
Bytes encode_location(EncodeLocationArgs args);
Bytes encode_media(EncodeMediaArgs args);
Bytes encode_edit(EncodeEditArgs args);
Bytes encode_pin(EncodePinArgs args);
Bytes encode_reaction(EncodeReactionArgs args);
Bytes encode_recall(EncodeRecallArgs args);
Bytes encode_receipt(EncodeReceiptArgs args);
Bytes encode_sealed(EncodeSealedArgs args);
Bytes encode_system(EncodeSystemArgs args);
Bytes encode_group_link(EncodeGroupLinkArgs args);

// The returned bytes must be kept: inner is a by-value parameter, so the caller's own vector does
// not change.
Bytes with_reply(Bytes inner, std::string reply_to);
Bytes with_burn(Bytes inner, std::uint32_t ttl_seconds);
Bytes with_pin(Bytes inner);
Bytes with_notice(Bytes inner, std::string notice_id);
// full_header leaves the group id empty; this call fills it in on an encoded body.
Bytes with_gid(WithGidArgs args);
Bytes with_sender_name(Bytes inner, std::string sender_name);

Inbound decode_message(Bytes inner);
// Yields the link auth for the one member sid; the optional may be empty, so test it before use.
std::optional<LinkAuthInfo> group_link_auth(Bytes inner, std::string sid);

}  // namespace velaro::api
