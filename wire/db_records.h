#pragma once

#include <string>
#include <vector>

#include "wire/types.h"

// Rows of the encrypted local database and the changes written to it.
namespace velaro {

struct FriendRow {
  std::string sid;
  std::string json;
  bool operator==(const FriendRow&) const = default;
};

struct GroupRow {
  std::string gid;
  Bytes mls;
  std::string meta;
  bool operator==(const GroupRow&) const = default;
};

// One (sub-account uid, gid) pair of the groups table.
struct GroupIdRow {
  std::string sub_uid;
  std::string gid;
  bool operator==(const GroupIdRow&) const = default;
};

struct FriendChanges {
  std::string uid;
  std::vector<FriendRow> upserts;
  std::vector<std::string> deletes;
  bool operator==(const FriendChanges&) const = default;
};

struct DbBatch {
  std::vector<FriendRow> friend_upserts;
  std::vector<std::string> friend_deletes;
  std::vector<GroupRow> group_upserts;
  std::vector<std::string> group_deletes;
  bool operator==(const DbBatch&) const = default;
};

}  // namespace velaro
