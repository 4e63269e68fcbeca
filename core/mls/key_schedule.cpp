/*
 * Derives the secrets of an epoch and the transcript hashes that tie it to its history. The
 * previous init_secret and the commit secret give the joiner secret, which with the PSK secret
 * gives the member secret; from that come the welcome secret and the epoch secret.
 * from_epoch_secret spreads the epoch secret over the EpochSecrets members, whose init_secret
 * starts the next round. The functions hold no state between calls, so the caller carries the
 * results from step to step.
 */
#include "mls/key_schedule.h"

#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

namespace {

// Stands in where the schedule has no input of its own: the start value and the salt of
// compute_psk_secret.
const Bytes& zeros() {
  static const Bytes value(kHashSize, 0);
  return value;
}

// The secrets derived from the epoch secret, with their labels, in the order
// in which the state format stores them.
struct DerivedSecret {
  SecretBytes EpochSecrets::*member;
  std::string_view label;
};
// encode and decode walk this table without writing labels, so swapping two rows would load saved
// secrets into the wrong members without an error.
constexpr DerivedSecret kDerivedSecrets[] = {
    {&EpochSecrets::sender_data_secret, "sender data"},
    {&EpochSecrets::encryption_secret, "encryption"},
    {&EpochSecrets::exporter_secret, "exporter"},
    {&EpochSecrets::external_secret, "external"},
    {&EpochSecrets::confirmation_key, "confirm"},
    {&EpochSecrets::membership_key, "membership"},
    {&EpochSecrets::resumption_psk, "resumption"},
    {&EpochSecrets::epoch_authenticator, "authentication"},
    {&EpochSecrets::init_secret, "init"},
};

}  // namespace

EpochSecrets EpochSecrets::from_epoch_secret(ByteView epoch_secret) {
  EpochSecrets out;
  for (const DerivedSecret& derived : kDerivedSecrets)
    out.*derived.member = derive_secret(epoch_secret, derived.label);
  return out;
}

SecretBytes EpochSecrets::export_secret(std::string_view label, ByteView context, std::size_t length) const {
  const SecretBytes derived = derive_secret(exporter_secret, label);
  // Hashing the context gives the expansion a fixed-size input, however long the context is.
  return expand_with_label(derived, "exported", hash(context), length);
}

void EpochSecrets::encode(TlsWriter& writer) const {
  for (const DerivedSecret& derived : kDerivedSecrets) writer.opaque(this->*derived.member);
}

EpochSecrets EpochSecrets::decode(TlsReader& reader) {
  EpochSecrets out;
  for (const DerivedSecret& derived : kDerivedSecrets) out.*derived.member = reader.secret();
  return out;
}

SecretBytes derive_joiner_secret(ByteView init_secret, ByteView commit_secret, ByteView group_context) {
  const SecretBytes extracted = extract(init_secret, commit_secret);
  return expand_with_label(extracted, "joiner", group_context, kHashSize);
}

// Runs without PSKs too; psk_secret is then the all-zero value from compute_psk_secret.
SecretBytes derive_member_secret(ByteView joiner_secret, ByteView psk_secret) {
  return extract(joiner_secret, psk_secret);
}

SecretBytes derive_welcome_secret(ByteView member_secret) { return derive_secret(member_secret, "welcome"); }

SecretBytes derive_epoch_secret(ByteView member_secret, ByteView group_context) {
  return expand_with_label(member_secret, "epoch", group_context, kHashSize);
}

// The same welcome secret gives the same key and nonce each time, so the pair may seal only one
// plaintext: AES-GCM breaks when a nonce repeats under a key.
WelcomeKey welcome_key(ByteView welcome_secret) {
  return {expand_with_label(welcome_secret, "key", {}, kAeadKeySize),
          expand_with_label(welcome_secret, "nonce", {}, kAeadNonceSize)};
}

SecretBytes compute_psk_secret(const std::vector<PskInput>& psks) {
  SecretBytes secret = SecretBytes::copy_of(zeros());
  for (std::size_t i = 0; i < psks.size(); ++i) {
    TlsWriter label;
    psks[i].id.encode(label);
    // Index and count bind each PSK to its place: two PSKs get 0, 2 and 1, 2. Both sides must
    // therefore list them in the same order.
    label.u16(static_cast<std::uint16_t>(i));
    label.u16(static_cast<std::uint16_t>(psks.size()));
    const SecretBytes extracted = extract(zeros(), psks[i].value);
    const SecretBytes input = expand_with_label(extracted, "derived psk", label.bytes(), kHashSize);
    // The result so far goes into the next extraction, so the final secret depends on all the
    // PSKs.
    secret = extract(input, secret);
  }
  return secret;
}

// Leaves out the confirmation tag, which is itself computed over this hash;
// interim_transcript_hash adds it afterwards for the next commit.
Bytes confirmed_transcript_hash(ByteView interim_before, const AuthenticatedContent& commit) {
  TlsWriter writer;
  writer.raw(interim_before);
  writer.u16(static_cast<std::uint16_t>(commit.wire_format));
  commit.content.encode(writer);
  writer.opaque(commit.auth.signature);
  return hash(writer.bytes());
}

Bytes interim_transcript_hash(ByteView confirmed, ByteView confirmation_tag) {
  TlsWriter writer;
  writer.raw(confirmed);
  writer.opaque(confirmation_tag);
  return hash(writer.bytes());
}

}  // namespace velaro::mls
