#include "api/storage/storage.h"

#include "base/secret_bytes.h"
#include "crypto/hash.h"
#include "storage/export_container.h"
#include "storage/local_seal.h"
#include "storage/random_key.h"

namespace velaro::api {

Bytes random_key() { return storage::random_key().to_bytes(); }

Bytes seal_local(Bytes key, std::string label, Bytes plaintext) {
  WipeOnExit wipe(key);
  return storage::seal_local(key, label, plaintext);
}

Bytes open_local(Bytes key, std::string label, Bytes sealed) {
  WipeOnExit wipe(key);
  return storage::open_local(key, label, sealed).to_bytes();
}

Bytes seal_export(Bytes master_key, Bytes plaintext) {
  WipeOnExit wipe(master_key);
  return storage::seal_export(master_key, plaintext);
}

Bytes open_export(Bytes master_key, Bytes container) {
  WipeOnExit wipe(master_key);
  return storage::open_export(master_key, container).to_bytes();
}

Bytes sha256(Bytes data) { return crypto::sha256(data); }

}  // namespace velaro::api
