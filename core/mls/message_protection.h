#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "mls/framing.h"
#include "mls/group_context.h"
#include "mls/secret_tree.h"

namespace velaro::mls {

// Signing and verifying content (FramedContentTBS under the epoch's context).
void sign_content(AuthenticatedContent& content, ByteView signature_seed, const GroupContext& context);
bool content_signature_valid(const AuthenticatedContent& content, ByteView signature_key,
                             const GroupContext& context);

// PublicMessage: the membership tag over the signed content.
PublicMessage protect_public(const AuthenticatedContent& content, ByteView membership_key,
                             const GroupContext& context);
// Checks the membership tag of a member's message (not the signature) and
// gives the content.
AuthenticatedContent unprotect_public(const PublicMessage& message, ByteView membership_key,
                                      const GroupContext& context);

// PrivateMessage: content encrypted under the sender's next ratchet key, the
// sender data under the sender data secret. The plaintext is padded with zero
// bytes up to a multiple of `padding` (0: no padding).
PrivateMessage protect_private(const AuthenticatedContent& content, SecretTree& secret_tree,
                               ByteView sender_data_secret, std::size_t padding);

struct SenderData {
  std::uint32_t leaf_index = 0;
  std::uint32_t generation = 0;
  Bytes reuse_guard;
};
SenderData decrypt_sender_data(const PrivateMessage& message, ByteView sender_data_secret);

// Decrypts the content with the sender's ratchet key of the sender data's
// generation; the key is deleted once the content decrypted and parsed.
AuthenticatedContent decrypt_private(const PrivateMessage& message, const SenderData& sender,
                                     SecretTree& secret_tree, const SenderRatchetLimits& limits);

}  // namespace velaro::mls
