/*
 * Binds the records that are encoded on their own to the generic protobuf codec, which is
 * instantiated here for each of them. Decoders return an optional, so the caller chooses the
 * error: the keybook check raises its own text, while PIN sealing uses err_message_format.
 */
#include "messaging/message_pb.h"

namespace velaro::messaging {

Bytes encode_message_pb(const pb::Message& message) { return protobuf::encode(message); }
std::optional<pb::Message> decode_message_pb(ByteView bytes) { return protobuf::decode<pb::Message>(bytes); }

Bytes encode_pin_sealed_pb(const pb::PinSealed& sealed) { return protobuf::encode(sealed); }
std::optional<pb::PinSealed> decode_pin_sealed_pb(ByteView bytes) { return protobuf::decode<pb::PinSealed>(bytes); }

Bytes encode_friend_intro_pb(const pb::FriendIntro& intro) { return protobuf::encode(intro); }
std::optional<pb::FriendIntro> decode_friend_intro_pb(ByteView bytes) {
  return protobuf::decode<pb::FriendIntro>(bytes);
}

Bytes encode_fk_pb(const pb::Fk& fk) { return protobuf::encode(fk); }
std::optional<pb::Fk> decode_fk_pb(ByteView bytes) { return protobuf::decode<pb::Fk>(bytes); }

Bytes encode_keybook_pb(const pb::Keybook& keybook) { return protobuf::encode(keybook); }
std::optional<pb::Keybook> decode_keybook_pb(ByteView bytes) { return protobuf::decode<pb::Keybook>(bytes); }

Error err_message_format() { return Error("消息格式错误"); }

}  // namespace velaro::messaging
