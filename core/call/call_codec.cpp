/*
 * Converts the four call signalling payloads between their API records and protocol-buffer bytes.
 * Encoders copy the record into its pb message and serialise it without checking the content;
 * decoders go through decode_or_fail, then move the fields out into a record. Only the offer
 * carries a call key, so only its two functions wipe part of their message.
 */
#include "call/call_codec.h"

#include <string_view>

#include "base/error.h"
#include "base/secret_bytes.h"
#include "call/call_key.h"
#include "call/call_pb.h"

namespace velaro::call {

namespace {

// The format check comes before the call id check, so the id is read only from a message that
// decoded. kind serves just to name the payload in the error text.
template <class Message>
Message decode_or_fail(ByteView bytes, std::string_view kind) {
  auto message = protobuf::decode<Message>(bytes);
  if (!message) throw Error(std::string(kind) + " 格式错误");
  if (message->call_id.empty()) throw Error("缺少 call_id");
  return std::move(*message);
}

}  // namespace

Bytes encode_call_offer(const CallOffer& offer) {
  pb::CallOfferPb message{offer.call_id, offer.key.to_bytes(), offer.sdp, offer.media};
  // The message holds a plain copy of the key. The guard is declared after it and so is destroyed
  // first, once encoding has produced the result.
  WipeOnExit wipe(message.call_key);
  return protobuf::encode(message);
}

CallOffer decode_call_offer(ByteView bytes) {
  auto message = decode_or_fail<pb::CallOfferPb>(bytes, "call_offer");
  // Set up before the length check, so a key of the wrong size is wiped too when that check
  // throws.
  WipeOnExit wipe(message.call_key);
  require_call_key(message.call_key);
  // copy_of takes its own copy of the key before the guard clears the one in the message.
  return {std::move(message.call_id), SecretBytes::copy_of(message.call_key), std::move(message.sdp),
          std::move(message.media)};
}

Bytes encode_call_answer(const CallAnswer& answer) {
  return protobuf::encode(pb::CallAnswerPb{answer.call_id, answer.sdp});
}

CallAnswer decode_call_answer(ByteView bytes) {
  auto message = decode_or_fail<pb::CallAnswerPb>(bytes, "call_answer");
  return {std::move(message.call_id), std::move(message.sdp)};
}

Bytes encode_call_end(const CallEnd& end) {
  return protobuf::encode(pb::CallEndPb{end.call_id, end.reason, end.duration_ms});
}

CallEnd decode_call_end(ByteView bytes) {
  auto message = decode_or_fail<pb::CallEndPb>(bytes, "call_end");
  return {std::move(message.call_id), std::move(message.reason), message.duration_ms};
}

Bytes encode_call_ice(const CallIce& ice) {
  return protobuf::encode(pb::CallIcePb{ice.call_id, ice.candidates});
}

CallIce decode_call_ice(ByteView bytes) {
  auto message = decode_or_fail<pb::CallIcePb>(bytes, "call_ice");
  return {std::move(message.call_id), std::move(message.candidates)};
}

}  // namespace velaro::call
