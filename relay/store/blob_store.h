#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "store/database.h"

namespace velaro::relay {

struct BlobRecord {
  std::string id;
  std::string kind;  // "blob" or "transfer"
  std::string owner;
  std::int64_t size = 0;
  std::int64_t ct_size = 0;
  Bytes ct_sha256;
  bool multipart = false;
  Bytes upload_token_hash;
  std::string upload_id;
  bool complete = false;
  std::int64_t created_at = 0;
  std::int64_t expires_at = 0;
};

struct BlobPart {
  std::int64_t number = 0;
  std::int64_t size = 0;
  std::string etag;
};

// Metadata of blobs and transfers; their bytes are BlobFiles'.
class BlobStore {
 public:
  explicit BlobStore(Database& db) : db_(db) {}

  void create(const BlobRecord& record);
  std::optional<BlobRecord> get(const std::string& id);
  std::int64_t pending_count(const std::string& owner);

  void put_part(const std::string& id, const BlobPart& part);
  std::vector<BlobPart> parts(const std::string& id);
  void mark_complete(const std::string& id);
  bool remove(const std::string& id);

  // Ids whose expiry has passed, or whose upload began before
  // unfinished_before and never finished; at most limit of them.
  std::vector<std::string> expired(std::int64_t now, std::int64_t unfinished_before, int limit);

 private:
  Database& db_;
};

}  // namespace velaro::relay
