/*
 * Turns signed content into public or private messages and back. The sender calls sign_content
 * first, since both the membership tag and the encrypted body include the signature. A public
 * message stays readable and gets a MAC if a member sent it; a private one is sealed with a key
 * from the secret tree, and its sender data is sealed separately. A receiver of a private message
 * calls decrypt_sender_data, then decrypt_private with the result. Neither unprotect path checks
 * the signature, which is left to content_signature_valid.
 */
#include "mls/message_protection.h"

#include <algorithm>

#include "crypto/aead.h"
#include "crypto/random.h"
#include "mls/mls_error.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace {

constexpr std::size_t kReuseGuardSize = 4;

// The bytes under the signature and, with the auth data added, under the membership tag. They
// include the wire format, so it must be set before signing and content signed for one format does
// not verify in the other.
void encode_tbs(TlsWriter& writer, const AuthenticatedContent& content, const GroupContext& context) {
  writer.u16(kMls10);
  writer.u16(static_cast<std::uint16_t>(content.wire_format));
  content.content.encode(writer);
  const SenderType sender = content.content.sender.type;
  // Only these two sender types sign the group context; the others leave it out, and the verifier
  // must decide the same way.
  if (sender == SenderType::Member || sender == SenderType::NewMemberCommit) context.encode(writer);
}

Bytes membership_tag_of(const AuthenticatedContent& content, ByteView membership_key,
                        const GroupContext& context) {
  TlsWriter writer;
  encode_tbs(writer, content, context);
  content.auth.encode(writer, content.content.content_type());
  return mac(membership_key, writer.bytes());
}

// Sender and receiver each rebuild this from the message's clear fields, so a change to one of
// them in transit makes decryption fail.
Bytes content_aad(const PrivateMessage& message) {
  TlsWriter writer;
  writer.opaque(message.group_id);
  writer.u64(message.epoch);
  writer.u8(static_cast<std::uint8_t>(message.content_type));
  writer.opaque(message.authenticated_data);
  return writer.take();
}

// Unlike content_aad, leaves out authenticated_data.
Bytes sender_data_aad(const PrivateMessage& message) {
  TlsWriter writer;
  writer.opaque(message.group_id);
  writer.u64(message.epoch);
  writer.u8(static_cast<std::uint8_t>(message.content_type));
  return writer.take();
}

// Proposals and commits share the handshake ratchet, so application traffic does not use up their
// generations.
RatchetKind ratchet_kind(ContentType type) {
  return type == ContentType::Application ? RatchetKind::Application : RatchetKind::Handshake;
}

// XORs the guard into the first four bytes and keeps the rest: hex 10 20 30 40 with guard 01 02 03
// 04 becomes 11 22 33 44. Works on a copy, so the key's own nonce is unchanged. The guard must
// hold at least four bytes.
SecretBytes guarded_nonce(const SecretBytes& nonce, ByteView reuse_guard) {
  SecretBytes out = SecretBytes::copy_of(nonce);
  for (std::size_t i = 0; i < kReuseGuardSize; ++i) out.data()[i] ^= reuse_guard[i];
  return out;
}

}  // namespace

void sign_content(AuthenticatedContent& content, ByteView signature_seed, const GroupContext& context) {
  TlsWriter tbs;
  encode_tbs(tbs, content, context);
  content.auth.signature = sign_with_label(signature_seed, "FramedContentTBS", tbs.bytes());
}

bool content_signature_valid(const AuthenticatedContent& content, ByteView signature_key,
                             const GroupContext& context) {
  TlsWriter tbs;
  encode_tbs(tbs, content, context);
  return verify_with_label(signature_key, "FramedContentTBS", tbs.bytes(), content.auth.signature);
}

// Content must already be signed, as the tag covers the auth data. Senders outside the group get
// an empty tag, having no membership key.
PublicMessage protect_public(const AuthenticatedContent& content, ByteView membership_key,
                             const GroupContext& context) {
  PublicMessage message{content.content, content.auth, {}};
  if (content.content.sender.type == SenderType::Member)
    message.membership_tag = membership_tag_of(content, membership_key, context);
  return message;
}

AuthenticatedContent unprotect_public(const PublicMessage& message, ByteView membership_key,
                                      const GroupContext& context) {
  // The wire format is not a field of the message but is part of the MACed bytes, so it is filled
  // in before the tag is computed again.
  AuthenticatedContent content{WireFormat::PublicMessage, message.content, message.auth};
  if (message.content.sender.type == SenderType::Member)
    require_valid(membership_tag_of(content, membership_key, context) == message.membership_tag,
                  "membership tag does not verify");
  return content;
}

PrivateMessage protect_private(const AuthenticatedContent& content, SecretTree& secret_tree,
                               ByteView sender_data_secret, std::size_t padding) {
  const FramedContent& framed = content.content;
  // The secret tree has ratchets for leaves only, so another sender type is a caller's error, not
  // bad input.
  if (framed.sender.type != SenderType::Member) throw Panic("only members send private messages");

  PrivateMessage message;
  message.group_id = framed.group_id;
  message.epoch = framed.epoch;
  message.content_type = framed.content_type();
  message.authenticated_data = framed.authenticated_data;

  TlsWriter plaintext;
  framed.encode_body(plaintext);
  content.auth.encode(plaintext, message.content_type);
  if (padding > 0) {
    // Fills up to a multiple of `padding`: 70 bytes with padding 32 get 26 and become 96. The
    // outer remainder makes 64 bytes get 0 instead of 32.
    const std::size_t extra = (padding - plaintext.size() % padding) % padding;
    plaintext.raw(Bytes(extra, 0));
  }

  const MessageKey key = secret_tree.next_key(framed.sender.index, ratchet_kind(message.content_type));
  // Should the same generation be handed out twice, for instance after an old state is restored,
  // the random guard still makes a repeated nonce unlikely.
  const Bytes reuse_guard = crypto::random_bytes(kReuseGuardSize);
  message.ciphertext = crypto::aes_gcm_seal(key.key, guarded_nonce(key.nonce, reuse_guard),
                                            content_aad(message), plaintext.bytes());

  TlsWriter sender_data;
  sender_data.u32(framed.sender.index);
  sender_data.u32(key.generation);
  sender_data.raw(reuse_guard);
  // The key for the sender data is derived from the ciphertext, so the content has to be sealed
  // first.
  const SenderDataKey data_key = sender_data_key(sender_data_secret, message.ciphertext);
  message.encrypted_sender_data =
      crypto::aes_gcm_seal(data_key.key, data_key.nonce, sender_data_aad(message), sender_data.bytes());
  return message;
}

// Yields what decrypt_private needs to pick the key. The sender data secret is shared by the
// group, so the leaf index is only a claim until the content signature has been verified against
// that leaf.
SenderData decrypt_sender_data(const PrivateMessage& message, ByteView sender_data_secret) {
  const SenderDataKey data_key = sender_data_key(sender_data_secret, message.ciphertext);
  const auto plain = crypto::aes_gcm_open(data_key.key, data_key.nonce, sender_data_aad(message),
                                          message.encrypted_sender_data);
  require_valid(plain.has_value(), "sender data does not decrypt");
  TlsReader reader(*plain);
  SenderData out;
  out.leaf_index = reader.u32();
  out.generation = reader.u32();
  // Reading exactly four bytes meets the length that guarded_nonce relies on.
  out.reuse_guard = to_bytes(reader.raw(kReuseGuardSize));
  reader.finish();
  return out;
}

AuthenticatedContent decrypt_private(const PrivateMessage& message, const SenderData& sender,
                                     SecretTree& secret_tree, const SenderRatchetLimits& limits) {
  const RatchetKind kind = ratchet_kind(message.content_type);
  // The lookup is held locally until the message has decrypted and parsed; a failure on the way
  // leaves before consume is reached.
  SenderRatchet::Lookup lookup = secret_tree.look_up(sender.leaf_index, kind, sender.generation, limits);
  const auto plain = crypto::aes_gcm_open(lookup.key.key, guarded_nonce(lookup.key.nonce, sender.reuse_guard),
                                          content_aad(message), message.ciphertext);
  require_valid(plain.has_value(), "message content does not decrypt");

  AuthenticatedContent content;
  // Has to match what the sender signed, or content_signature_valid fails on the rebuilt content.
  content.wire_format = WireFormat::PrivateMessage;
  FramedContent& framed = content.content;
  framed.group_id = message.group_id;
  framed.epoch = message.epoch;
  framed.sender = Sender::member(sender.leaf_index);
  framed.authenticated_data = message.authenticated_data;
  TlsReader reader(*plain);
  FramedContent::decode_body(reader, message.content_type, framed);
  content.auth = FramedContentAuthData::decode(reader, message.content_type);
  // The padding has no length field: it is whatever follows body and auth data. If those end at
  // offset 70 of 96 bytes, 26 remain.
  const ByteView padding = reader.raw(plain->size() - reader.offset());
  // The signature does not cover the padding, so nonzero bytes here would be content that nobody
  // signed.
  if (std::any_of(padding.begin(), padding.end(), [](std::uint8_t b) { return b != 0; }))
    fail_malformed("message padding is not all zero");

  // Must stay the last step, as it gives the lookup away and marks the key as used.
  secret_tree.consume(sender.leaf_index, kind, std::move(lookup), limits);
  return content;
}

}  // namespace velaro::mls
