#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "store/database.h"

namespace velaro::relay {

// A payload inline ("data", base64url) or as a blob reference ("data_ref").
struct GroupPayload {
  std::optional<std::string> data;
  std::string ref_url;
  std::string ref_sha256;
};

struct GroupItem {
  std::int64_t seq = 0;
  std::string id;
  std::int64_t epoch = 0;
  std::string kind;  // "app", "proposal" or "commit"
  GroupPayload payload;
};

struct GroupState {
  std::int64_t epoch = 0;
  std::int64_t last_seq = 0;
  std::int64_t oldest_seq = 1;
};

// A group token known to the relay: the epoch it belongs to and, once a
// commit closed that epoch, the seq of that commit.
struct TokenEpoch {
  std::int64_t epoch = 0;
  std::optional<std::int64_t> end_seq;
};

// Group queues: the current epoch and token hash, the hashes of earlier
// epochs, and the items with their seq.
class GroupStore {
 public:
  explicit GroupStore(Database& db) : db_(db) {}

  enum class Created { created, same, exists };
  Created create(const std::string& gid, ByteView token_hash, std::int64_t now);

  std::optional<GroupState> state(const std::string& gid);
  std::optional<TokenEpoch> token_epoch(const std::string& gid, ByteView token_hash);
  // The seq of the commit that closed the epoch, once there is one.
  std::optional<std::int64_t> end_seq(const std::string& gid, std::int64_t epoch);

  // old_token: the token of an earlier epoch (the caller is behind).
  enum class Refusal { none, not_found, unauthorized, old_token, wrong_epoch, id_taken };
  struct Posted {
    Refusal refusal = Refusal::none;
    std::int64_t seq = 0;
    std::int64_t epoch = 0;  // the new epoch after a commit, the current one on old_token and wrong_epoch
    bool repeated = false;   // the same id was taken before; nothing new stored
  };
  // An "app" or "proposal" item, at the current epoch under its token.
  Posted post(const std::string& gid, ByteView token_hash, const GroupItem& item, std::int64_t now);
  // A commit: the epoch moves on and next_token_hash becomes the token hash.
  Posted commit(const std::string& gid, ByteView token_hash, const GroupItem& item, ByteView next_token_hash,
                std::int64_t now);

  Refusal remove(const std::string& gid, ByteView token_hash);

  // Items with since < seq <= until (no upper bound when until is empty), by seq.
  std::vector<GroupItem> items(const std::string& gid, std::int64_t since, std::optional<std::int64_t> until,
                               int limit);

  std::int64_t drop_older_than(std::int64_t time);

 private:
  Posted append(const std::string& gid, ByteView token_hash, const GroupItem& item,
                const std::optional<Bytes>& next_token_hash, std::int64_t now);

  Database& db_;
};

}  // namespace velaro::relay
