#pragma once

#include <tuple>

#include "wire/vocabulary.h"

// Records of the account functions, fields in wire order.
namespace velaro {

// Result of derive_master_account.
template <class V>
struct MasterAccountKeysOf {
  wire::SecretOf<V> key;  // the 64-byte master key
  wire::StringOf<V> id;
  bool operator==(const MasterAccountKeysOf&) const = default;
  static constexpr auto fields() {
    using R = MasterAccountKeysOf;
    return std::tuple{&R::key, &R::id};
  }
};

// Result of derive_sub_account.
template <class V>
struct SubAccountKeysOf {
  wire::StringOf<V> sid;
  wire::StringOf<V> uid;
  wire::StringOf<V> username;
  wire::BytesOf<V> ik_pub;
  wire::SecretOf<V> ik_seed;
  bool operator==(const SubAccountKeysOf&) const = default;
  static constexpr auto fields() {
    using R = SubAccountKeysOf;
    return std::tuple{&R::sid, &R::uid, &R::username, &R::ik_pub, &R::ik_seed};
  }
};

using MasterAccountKeys = MasterAccountKeysOf<CoreVocabulary>;
using SubAccountKeys = SubAccountKeysOf<CoreVocabulary>;

}  // namespace velaro
