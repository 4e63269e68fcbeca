// deserialization.json and messages.json: the wire codec, byte for byte.
#include <gtest/gtest.h>

#include "mls/commit.h"
#include "mls/framing.h"
#include "mls/proposal.h"
#include "mls/ratchet_tree.h"
#include "mls/tls_codec.h"
#include "mls/welcome.h"
#include "vector_formats.h"

namespace velaro::mls::vectors {

namespace {

// Decodes the field's hex as T and encodes the value again, which must give back the same bytes.
// This holds the decoder and the encoder to one format, but does not look at the decoded values
// themselves.
template <class T>
void expect_round_trip(const Json& test, const char* field) {
  SCOPED_TRACE(field);
  const Bytes encoded = hex(test.at(field).get<std::string>());
  EXPECT_EQ(hex_of(tls_encode(tls_decode<T>(encoded))), hex_of(encoded));
}

// Checks the wire format separately, because a message of another format would survive the round
// trip just as well.
void expect_message(const Json& test, const char* field, WireFormat format) {
  SCOPED_TRACE(field);
  const Bytes encoded = hex(test.at(field).get<std::string>());
  const MlsMessage message = tls_decode<MlsMessage>(encoded);
  EXPECT_EQ(message.wire_format(), format);
  EXPECT_EQ(hex_of(tls_encode(message)), hex_of(encoded));
}

}  // namespace

// Tests the length prefix in both directions. A length of 37 is the single byte 25, while 64 no
// longer fits the six value bits of that form and becomes 4040. The final done() shows that the
// reader used up the whole header.
void run_deserialization(const Json& test) {
  const Bytes header = hex(test.at("vlbytes_header").get<std::string>());
  const std::size_t length = test.at("length");
  EXPECT_EQ(hex_of(encode_varint(length)), hex_of(header));
  TlsReader reader(header);
  EXPECT_EQ(reader.varint(), length);
  EXPECT_TRUE(reader.done());
}

void run_messages(const Json& test) {
  expect_message(test, "mls_welcome", WireFormat::Welcome);
  expect_message(test, "mls_group_info", WireFormat::GroupInfo);
  expect_message(test, "mls_key_package", WireFormat::KeyPackage);
  expect_message(test, "public_message_application", WireFormat::PublicMessage);
  expect_message(test, "public_message_proposal", WireFormat::PublicMessage);
  expect_message(test, "public_message_commit", WireFormat::PublicMessage);
  expect_message(test, "private_message", WireFormat::PrivateMessage);
  // From here on the fields are bare structures without the MlsMessage wrapper, so nothing in
  // their bytes names the type and the template argument has to.
  expect_round_trip<RatchetTree>(test, "ratchet_tree");
  expect_round_trip<GroupSecrets>(test, "group_secrets");
  expect_round_trip<Add>(test, "add_proposal");
  expect_round_trip<Update>(test, "update_proposal");
  expect_round_trip<Remove>(test, "remove_proposal");
  expect_round_trip<PreSharedKey>(test, "pre_shared_key_proposal");
  expect_round_trip<ReInit>(test, "re_init_proposal");
  expect_round_trip<ExternalInit>(test, "external_init_proposal");
  expect_round_trip<GroupContextExtensions>(test, "group_context_extensions_proposal");
  expect_round_trip<Commit>(test, "commit");
}

}  // namespace velaro::mls::vectors
