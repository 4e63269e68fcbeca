#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.h"

namespace velaro::relay {

// A relay envelope as stored; the byte fields stay in their base64url form.
struct Envelope {
  std::string id;
  std::int64_t ts = 0;
  std::string key_id;
  std::string eph;
  std::string nonce;
  std::string ct;
  std::optional<std::string> push;
};

struct InboxItem {
  std::int64_t seq = 0;  // arrival order across the relay
  Envelope envelope;
};

// Envelopes waiting for their recipient's acknowledgement.
class InboxStore {
 public:
  explicit InboxStore(Database& db) : db_(db) {}

  enum class Added { stored, duplicate, full };
  // A repeated id for the same SID is a duplicate and keeps the first copy.
  Added add(const std::string& sid, const Envelope& envelope, std::int64_t now, std::int64_t max_items);

  // Items of the SID after the given seq, oldest first.
  std::vector<InboxItem> after(const std::string& sid, std::int64_t seq, int limit);

  // Removes the acknowledged ids; unknown ones are ignored.
  std::int64_t remove(const std::string& sid, const std::vector<std::string>& ids);

  std::int64_t drop_older_than(std::int64_t time);

 private:
  Database& db_;
};

}  // namespace velaro::relay
