#pragma once

#include <string>

#include "wire/types.h"

// Records of the account functions, fields in wire order.
namespace velaro {

// Result of derive_master_account.
struct MasterAccountKeys {
  Bytes key;  // the 64-byte master key
  std::string id;
  bool operator==(const MasterAccountKeys&) const = default;
};

// Result of derive_sub_account.
struct SubAccountKeys {
  std::string sid;
  std::string uid;
  std::string username;
  Bytes ik_pub;
  Bytes ik_seed;
  bool operator==(const SubAccountKeys&) const = default;
};

}  // namespace velaro
