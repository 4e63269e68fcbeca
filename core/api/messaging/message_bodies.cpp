/*
 * Turns API argument records into encoded message bodies, changes single parts of encoded bodies
 * and reads received ones. The encode functions move their arguments into a matching builder,
 * which takes the header either as it came or widened by full_header. The with_ functions go
 * through messaging::rewrite_message, which gives a callback the Message to change and returns
 * bytes again, so they can be applied one after another to the output of a builder or of each
 * other.
 */
#include "api/messaging/message_bodies.h"

#include <utility>

#include "messaging/builders.h"
#include "messaging/decorators.h"
#include "messaging/inbound.h"

namespace velaro::api {

using messaging::pb::Message;

namespace {

// The builders' header, with an empty group id.
MessageHeader full_header(HeaderWithoutGid header) {
  // No gid is named in this initialiser, so it keeps its default; with_gid can set one on the
  // encoded body later. The header is a by-value parameter, so moving its strings out affects only
  // this function's copy.
  return {.id = std::move(header.id),
          .from = std::move(header.from),
          .fk_hash = std::move(header.fk_hash),
          .ts = header.ts};
}

}  // namespace

Bytes encode_text(EncodeTextArgs args) {
  // This builder accepts the header without a group id directly, as do the link, card and location
  // builders; the other encoders that receive such a header call full_header first.
  return messaging::text_message(std::move(args.header), std::move(args.text), std::move(args.mentions));
}

Bytes encode_link(EncodeLinkArgs args) {
  return messaging::link_message(std::move(args.header), std::move(args.url), std::move(args.auth));
}

Bytes encode_card(EncodeCardArgs args) {
  return messaging::card_message(std::move(args.header), std::move(args.card), std::move(args.content));
}

Bytes encode_location(EncodeLocationArgs args) {
  return messaging::location_message(std::move(args.header), std::move(args.location),
                                     std::move(args.content));
}

Bytes encode_media(EncodeMediaArgs args) {
  return messaging::media_message(full_header(std::move(args.header)), std::move(args.media));
}

Bytes encode_edit(EncodeEditArgs args) {
  return messaging::edit_message(full_header(std::move(args.header)), std::move(args.target_id),
                                 std::move(args.content));
}

Bytes encode_pin(EncodePinArgs args) {
  // pinned is passed on as a flag beside the target id; with_pin is separate and changes an
  // existing body instead.
  return messaging::pin_message(full_header(std::move(args.header)), std::move(args.target_id), args.pinned);
}

Bytes encode_reaction(EncodeReactionArgs args) {
  return messaging::reaction_message(full_header(std::move(args.header)), std::move(args.target_id),
                                     std::move(args.emoji), args.remove);
}

Bytes encode_recall(EncodeRecallArgs args) {
  return messaging::recall_message(full_header(std::move(args.header)), std::move(args.target_id));
}

Bytes encode_receipt(EncodeReceiptArgs args) {
  return messaging::receipt_message(full_header(std::move(args.header)), std::move(args.kind),
                                    std::move(args.ids));
}

Bytes encode_sealed(EncodeSealedArgs args) {
  return messaging::sealed_message(full_header(std::move(args.header)), args.sealed);
}

Bytes encode_system(EncodeSystemArgs args) {
  return messaging::system_message(full_header(std::move(args.header)), std::move(args.kind),
                                   std::move(args.payload));
}

Bytes encode_group_link(EncodeGroupLinkArgs args) {
  // This header is put together from loose id, from and ts values; no fk_hash is named, so it
  // keeps its default.
  return messaging::group_link_message(
      {.id = std::move(args.id), .from = std::move(args.from), .ts = args.ts}, std::move(args.url),
      std::move(args.auth), std::move(args.sids), std::move(args.tokens));
}

Bytes with_reply(Bytes inner, std::string reply_to) {
  // The callback runs while this call is still active, so reply_to can be captured by reference.
  // It moves the string out, which relies on rewrite_message invoking it just once.
  return messaging::rewrite_message(inner, [&](Message& m) { messaging::set_reply(m, std::move(reply_to)); });
}

Bytes with_burn(Bytes inner, std::uint32_t ttl_seconds) {
  // ttl_seconds is handed on as given, zero included; no range is checked at this level.
  return messaging::rewrite_message(inner, [&](Message& m) { messaging::set_burn(m, ttl_seconds); });
}

Bytes with_pin(Bytes inner) {
  return messaging::rewrite_message(inner, [](Message& m) { messaging::set_pin(m); });
}

Bytes with_notice(Bytes inner, std::string notice_id) {
  return messaging::rewrite_message(inner,
                                    [&](Message& m) { messaging::set_notice(m, std::move(notice_id)); });
}

Bytes with_gid(WithGidArgs args) {
  // The field is assigned directly, so a gid already in the body is replaced.
  return messaging::rewrite_message(args.inner, [&](Message& m) { m.gid = std::move(args.gid); });
}

Bytes with_sender_name(Bytes inner, std::string sender_name) {
  return messaging::rewrite_message(inner, [&](Message& m) { messaging::set_sender_name(m, sender_name); });
}

Inbound decode_message(Bytes inner) { return messaging::decode_inbound(inner); }

std::optional<LinkAuthInfo> group_link_auth(Bytes inner, std::string sid) {
  return messaging::member_link_auth(inner, sid);
}

}  // namespace velaro::api
