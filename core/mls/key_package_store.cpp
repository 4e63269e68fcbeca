/*
 * Keeps key package bundles in a plain vector and finds them by comparing refs one after another.
 * Refs are not part of the saved form: load passes each decoded bundle through add, which computes
 * its ref again.
 */
#include "mls/key_package_store.h"

#include <algorithm>

#include "mls/state_format.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

Bytes KeyPackageStore::add(KeyPackageBundle bundle) {
  Bytes ref = bundle.key_package.ref();
  // Adding the same package twice replaces the first entry, so a ref occurs at most once.
  remove(ref);
  entries_.push_back({ref, std::move(bundle)});
  return ref;
}

// The pointer leads into the vector, so a later add or remove can leave it dangling. Null means no
// such ref.
const KeyPackageBundle* KeyPackageStore::find(ByteView ref) const {
  for (const Entry& entry : entries_)
    if (std::equal(entry.ref.begin(), entry.ref.end(), ref.begin(), ref.end())) return &entry.bundle;
  return nullptr;
}

void KeyPackageStore::remove(ByteView ref) {
  std::erase_if(entries_, [&](const Entry& entry) {
    return std::equal(entry.ref.begin(), entry.ref.end(), ref.begin(), ref.end());
  });
}

Bytes KeyPackageStore::serialize() const {
  TlsWriter writer;
  write_state_header(writer, kKeyPackageStoreMagic);
  writer.vector([&] {
    for (const Entry& entry : entries_) {
      // The order of package, init key and encryption key must match load.
      entry.bundle.key_package.encode(writer);
      writer.opaque(entry.bundle.init_private_key);
      writer.opaque(entry.bundle.encryption_private_key);
    }
  });
  return writer.take();
}

KeyPackageStore KeyPackageStore::load(ByteView bytes) {
  TlsReader reader(bytes);
  read_state_header(reader, kKeyPackageStoreMagic);
  KeyPackageStore store;
  TlsReader body = reader.vector();
  while (!body.done()) {
    KeyPackageBundle bundle;
    bundle.key_package = KeyPackage::decode(body);
    bundle.init_private_key = body.secret();
    bundle.encryption_private_key = body.secret();
    store.add(std::move(bundle));
  }
  reader.finish();
  return store;
}

}  // namespace velaro::mls
