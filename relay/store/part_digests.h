#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "crypto/hash.h"
#include "store/blob_files.h"

namespace velaro::relay {

// The SHA-256 of a multipart blob's parts joined, taken while the parts come
// in, so that completing the upload need not read every part back: a part
// that comes in order is hashed from the request, one that comes early is
// read back once the parts before it are in. Kept in memory only: after a
// restart, or when a part is stored again after it was taken in, completing
// reads the parts as before.
class PartDigests {
 public:
  explicit PartDigests(const BlobFiles& files) : files_(files) {}

  // Part `number` of the blob was stored with these bytes.
  void stored(const std::string& id, std::int64_t number, std::string_view bytes);
  // The digest of parts 1..count when every one of them was taken in;
  // forgets the blob either way.
  std::optional<Bytes> take(const std::string& id, std::int64_t count);

 private:
  struct Running {
    crypto::Sha256 digest;
    std::int64_t next = 1;
    std::set<std::int64_t> early;  // stored, waiting for the parts before them
  };

  const BlobFiles& files_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Running>> running_;
};

}  // namespace velaro::relay
