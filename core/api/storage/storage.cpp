/*
 * Hands storage requests to the sealing, export and key derivation code and converts key and
 * opened results to plain Bytes.
 */
#include "api/storage/storage.h"

#include "account/master_identity.h"
#include "base/secret_bytes.h"
#include "storage/export_container.h"
#include "storage/local_seal.h"
#include "storage/random_key.h"

namespace velaro::api {

Bytes random_key() { return storage::random_key().to_bytes(); }

Bytes seal_local(Bytes key, std::string label, Bytes plaintext) {
  // key is a by-value parameter, so this clears the function's own copy, even when sealing throws.
  WipeOnExit wipe(key);
  return storage::seal_local(key, label, plaintext);
}

Bytes open_local(Bytes key, std::string label, Bytes sealed) {
  WipeOnExit wipe(key);
  return storage::open_local(key, label, sealed).to_bytes();
}

Bytes seal_export(SealExportArgs args) { return storage::seal_export(args.seed, args.plaintext); }

Bytes open_export(OpenExportArgs args) { return storage::open_export(args.seed, args.sealed).to_bytes(); }

Bytes local_db_key(Bytes master_key) {
  // The derived key is already copied into the return value when this guard runs.
  WipeOnExit wipe_key(master_key);
  return account::derive_local_key(master_key).to_bytes();
}

}  // namespace velaro::api
