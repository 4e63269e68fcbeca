/*
 * Defines the containers for MLS messages, from the outer MlsMessage down to the framed content
 * that is signed, and the enums that select between them. The kind of a message or content is not
 * stored beside its variant but computed from the variant's index, which ties the order of
 * alternatives to the wire numbers. AuthenticatedContent is content with its signature before
 * protection; PublicMessage and PrivateMessage are the protected forms that travel.
 */
#pragma once

#include <cstdint>
#include <variant>

#include "base/bytes.h"
#include "mls/commit.h"
#include "mls/key_package.h"
#include "mls/proposal.h"
#include "mls/welcome.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

// These values go on the wire and must also match the order of the alternatives in
// FramedContent::content.
enum class ContentType : std::uint8_t { Application = 1, Proposal = 2, Commit = 3 };
enum class SenderType : std::uint8_t { Member = 1, External = 2, NewMemberProposal = 3, NewMemberCommit = 4 };
enum class WireFormat : std::uint16_t {
  PublicMessage = 1,
  PrivateMessage = 2,
  Welcome = 3,
  GroupInfo = 4,
  KeyPackage = 5,
};

ContentType decode_content_type(TlsReader& reader);

struct Sender {
  SenderType type = SenderType::Member;
  std::uint32_t index = 0;  // leaf index of a member, sender index of an external sender

  static Sender member(std::uint32_t leaf) { return {SenderType::Member, leaf}; }

  void encode(TlsWriter& writer) const;
  static Sender decode(TlsReader& reader);
  bool operator==(const Sender&) const = default;
};

struct ApplicationData {
  Bytes data;
  bool operator==(const ApplicationData&) const = default;
};

struct FramedContent {
  Bytes group_id;
  std::uint64_t epoch = 0;
  Sender sender;
  Bytes authenticated_data;
  // Reordering these alternatives changes the number content_type() reports and with it the
  // encoding.
  std::variant<ApplicationData, Proposal, Commit> content;

  // Indexes start at 0 and wire values at 1: a Proposal at index 1 gives 2.
  ContentType content_type() const { return static_cast<ContentType>(content.index() + 1); }
  // The content alone, as it is selected by the content type.
  void encode_body(TlsWriter& writer) const;
  static void decode_body(TlsReader& reader, ContentType type, FramedContent& into);

  void encode(TlsWriter& writer) const;
  static FramedContent decode(TlsReader& reader);
  bool operator==(const FramedContent&) const = default;
};

struct FramedContentAuthData {
  Bytes signature;
  Bytes confirmation_tag;  // commits only

  void encode(TlsWriter& writer, ContentType type) const;
  static FramedContentAuthData decode(TlsReader& reader, ContentType type);
  bool operator==(const FramedContentAuthData&) const = default;
};

struct AuthenticatedContent {
  // Also selects the protection when sending: PrivateMessage leads to encryption, anything else to
  // a public message.
  WireFormat wire_format = WireFormat::PrivateMessage;
  FramedContent content;
  FramedContentAuthData auth;

  void encode(TlsWriter& writer) const;
  static AuthenticatedContent decode(TlsReader& reader);
  bool operator==(const AuthenticatedContent&) const = default;
};

struct PublicMessage {
  FramedContent content;
  FramedContentAuthData auth;
  Bytes membership_tag;  // member senders only

  void encode(TlsWriter& writer) const;
  static PublicMessage decode(TlsReader& reader);
  bool operator==(const PublicMessage&) const = default;
};

// Group, epoch, content type and authenticated data stay readable without keys, so a receiver can
// find the right epoch's secrets before decrypting the other two fields.
struct PrivateMessage {
  Bytes group_id;
  std::uint64_t epoch = 0;
  ContentType content_type = ContentType::Application;
  Bytes authenticated_data;
  Bytes encrypted_sender_data;
  Bytes ciphertext;

  void encode(TlsWriter& writer) const;
  static PrivateMessage decode(TlsReader& reader);
  bool operator==(const PrivateMessage&) const = default;
};

struct MlsMessage {
  // The order is fixed by WireFormat: GroupInfo at index 3 has wire value 4.
  std::variant<PublicMessage, PrivateMessage, Welcome, GroupInfo, KeyPackage> body;

  WireFormat wire_format() const { return static_cast<WireFormat>(body.index() + 1); }
  // Gives null when body holds another type. The pointer refers into this message and lasts only
  // as long as body is neither replaced nor destroyed.
  template <class T>
  const T* as() const {
    return std::get_if<T>(&body);
  }

  void encode(TlsWriter& writer) const;
  static MlsMessage decode(TlsReader& reader);
  bool operator==(const MlsMessage&) const = default;
};

}  // namespace velaro::mls
