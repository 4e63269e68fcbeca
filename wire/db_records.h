/*
 * Declares aggregate templates for rows of the local database and for sets of changes to them.
 * String, byte and list types come from the vocabulary V, so one declaration serves more than one
 * set of memory types, and the aliases at the end fix V to CoreVocabulary. The helpers in
 * wire/record.h walk the tuple that fields() returns, so its order is a layout that both sides
 * must share.
 */
#pragma once

#include <tuple>

#include "wire/vocabulary.h"

// Rows of the encrypted local database and the changes written to it.
namespace velaro {

template <class V>
struct FriendRowOf {
  wire::StringOf<V> sid;
  wire::StringOf<V> json;
  bool operator==(const FriendRowOf&) const = default;
  static constexpr auto fields() {
    using R = FriendRowOf;
    return std::tuple{&R::sid, &R::json};
  }
};

template <class V>
struct GroupRowOf {
  wire::StringOf<V> gid;
  wire::BytesOf<V> mls;
  wire::StringOf<V> meta;
  bool operator==(const GroupRowOf&) const = default;
  static constexpr auto fields() {
    using R = GroupRowOf;
    return std::tuple{&R::gid, &R::mls, &R::meta};
  }
};

// One (sub-account uid, gid) pair of the groups table.
template <class V>
struct GroupIdRowOf {
  wire::StringOf<V> sub_uid;
  wire::StringOf<V> gid;
  bool operator==(const GroupIdRowOf&) const = default;
  static constexpr auto fields() {
    using R = GroupIdRowOf;
    return std::tuple{&R::sub_uid, &R::gid};
  }
};

// Changes under one uid: upserts carry whole rows, deletes bare strings, so a removal needs no
// json.
template <class V>
struct FriendChangesOf {
  wire::StringOf<V> uid;
  wire::ListOf<V, FriendRowOf<V>> upserts;
  wire::ListOf<V, wire::StringOf<V>> deletes;
  bool operator==(const FriendChangesOf&) const = default;
  static constexpr auto fields() {
    using R = FriendChangesOf;
    return std::tuple{&R::uid, &R::upserts, &R::deletes};
  }
};

// Friend and group changes in one value. Unlike FriendChangesOf it holds no uid, so code that
// needs one must get it elsewhere.
template <class V>
struct DbBatchOf {
  wire::ListOf<V, FriendRowOf<V>> friend_upserts;
  wire::ListOf<V, wire::StringOf<V>> friend_deletes;
  wire::ListOf<V, GroupRowOf<V>> group_upserts;
  wire::ListOf<V, wire::StringOf<V>> group_deletes;
  bool operator==(const DbBatchOf&) const = default;
  static constexpr auto fields() {
    using R = DbBatchOf;
    // The two delete lists have the same type: swapping them here still compiles and keeps the
    // count of four, yet a peer with the old order would read group deletes as friend deletes.
    return std::tuple{&R::friend_upserts, &R::friend_deletes, &R::group_upserts, &R::group_deletes};
  }
};

using FriendRow = FriendRowOf<CoreVocabulary>;
using GroupRow = GroupRowOf<CoreVocabulary>;
using GroupIdRow = GroupIdRowOf<CoreVocabulary>;
using FriendChanges = FriendChangesOf<CoreVocabulary>;
using DbBatch = DbBatchOf<CoreVocabulary>;

}  // namespace velaro
