#pragma once

#include <map>

#include "base/bytes.h"
#include "base/secret_bytes.h"
#include "mls/key_set.h"
#include "mls/welcome.h"

namespace velaro::mls {

// External pre-shared keys, by psk_id.
using ExternalPsks = std::map<Bytes, SecretBytes, BytesLess>;

// What a Welcome gives its new member before any check of the group: the
// group secrets, the group info, and the secret its epoch derives from.
struct OpenedWelcome {
  GroupSecrets secrets;
  GroupInfo info;
  SecretBytes member_secret;
};

// Decrypts the entry's group secrets with the key package's init key, then
// the group info. Fails with an Invalid MlsError (or Unsupported for the PSKs
// of a reinitialised or branched group).
OpenedWelcome open_welcome(const Welcome& welcome, const EncryptedGroupSecrets& entry,
                           ByteView init_private_key, const ExternalPsks* external_psks);

}  // namespace velaro::mls
