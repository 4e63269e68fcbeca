#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "mls/framing.h"
#include "mls/proposal.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

// The secrets of one epoch that outlive its derivation.
struct EpochSecrets {
  SecretBytes sender_data_secret;
  SecretBytes encryption_secret;
  SecretBytes exporter_secret;
  SecretBytes external_secret;
  SecretBytes confirmation_key;
  SecretBytes membership_key;
  SecretBytes resumption_psk;
  SecretBytes epoch_authenticator;
  SecretBytes init_secret;  // for the next epoch

  static EpochSecrets from_epoch_secret(ByteView epoch_secret);

  // MLS-Exporter(label, context, length).
  SecretBytes export_secret(std::string_view label, ByteView context, std::size_t length) const;

  void encode(TlsWriter& writer) const;
  static EpochSecrets decode(TlsReader& reader);
};

// joiner_secret = ExpandWithLabel(Extract(init_secret, commit_secret), "joiner", context)
SecretBytes derive_joiner_secret(ByteView init_secret, ByteView commit_secret, ByteView group_context);

// Extract(joiner_secret, psk_secret): the secret that the welcome secret and
// the epoch secret derive from.
SecretBytes derive_member_secret(ByteView joiner_secret, ByteView psk_secret);
SecretBytes derive_welcome_secret(ByteView member_secret);
SecretBytes derive_epoch_secret(ByteView member_secret, ByteView group_context);

struct WelcomeKey {
  SecretBytes key;
  SecretBytes nonce;
};
WelcomeKey welcome_key(ByteView welcome_secret);

// psk_secret of a list of (id, value) pairs; all zeros for an empty list.
struct PskInput {
  PreSharedKeyId id;
  ByteView value;
};
SecretBytes compute_psk_secret(const std::vector<PskInput>& psks);

// confirmed = Hash(interim_before || ConfirmedTranscriptHashInput of the commit)
Bytes confirmed_transcript_hash(ByteView interim_before, const AuthenticatedContent& commit);
// interim = Hash(confirmed || confirmation_tag<V>)
Bytes interim_transcript_hash(ByteView confirmed, ByteView confirmation_tag);

}  // namespace velaro::mls
