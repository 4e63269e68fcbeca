/*
 * Gives the API table its key, sealing and opening rows, all of them synchronous. An argument
 * template becomes a concrete record once a side supplies its vocabulary V, and the codec then
 * walks fields() to size, write and read it. The order of each tuple is therefore the wire order,
 * and both sides must agree on it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"

// Rows of the API table: the storage module.
namespace velaro::wire::api {

template <class V>
struct LocalDbKeyArgs {
  // SecretOf instead of BytesOf lets each side pick its own type and coder for secret material.
  wire::SecretOf<V> seed;
  static constexpr auto fields() {
    using R = LocalDbKeyArgs;
    return std::tuple{&R::seed};
  }
};

using LocalDbKey = wire::Row<66, "local_db_key", wire::Mode::sync, wire::Module::storage, LocalDbKeyArgs,
                             wire::SecretValue, wire::Failure::can_fail>;

template <class V>
struct OpenExportArgs {
  wire::SecretOf<V> seed;
  wire::BytesOf<V> sealed;
  static constexpr auto fields() {
    using R = OpenExportArgs;
    return std::tuple{&R::seed, &R::sealed};
  }
};

using OpenExport = wire::Row<74, "open_export", wire::Mode::sync, wire::Module::storage, OpenExportArgs,
                             wire::BytesValue, wire::Failure::can_fail>;

template <class V>
struct OpenLocalArgs {
  wire::SecretOf<V> key;
  wire::StringOf<V> aad;
  wire::BytesOf<V> ciphertext;
  static constexpr auto fields() {
    using R = OpenLocalArgs;
    // Nothing on the wire tags a value, so a side that swapped aad and ciphertext here would read
    // the bytes of one as the other.
    return std::tuple{&R::key, &R::aad, &R::ciphertext};
  }
};

using OpenLocal = wire::Row<75, "open_local", wire::Mode::sync, wire::Module::storage, OpenLocalArgs,
                            wire::BytesValue, wire::Failure::can_fail>;

using RandomKey = wire::Row<80, "random_key", wire::Mode::sync, wire::Module::storage, wire::NoArgs,
                            wire::BytesValue, wire::Failure::cannot_fail>;

template <class V>
struct SealExportArgs {
  wire::SecretOf<V> seed;
  wire::BytesOf<V> plaintext;
  static constexpr auto fields() {
    using R = SealExportArgs;
    return std::tuple{&R::seed, &R::plaintext};
  }
};

using SealExport = wire::Row<81, "seal_export", wire::Mode::sync, wire::Module::storage, SealExportArgs,
                             wire::BytesValue, wire::Failure::can_fail>;

template <class V>
struct SealLocalArgs {
  wire::SecretOf<V> key;
  wire::StringOf<V> aad;
  wire::BytesOf<V> plaintext;
  static constexpr auto fields() {
    using R = SealLocalArgs;
    // Coder uses this tuple in both size() and write(), so the size computed beforehand matches
    // the bytes written.
    return std::tuple{&R::key, &R::aad, &R::plaintext};
  }
};

using SealLocal = wire::Row<82, "seal_local", wire::Mode::sync, wire::Module::storage, SealLocalArgs,
                            wire::BytesValue, wire::Failure::can_fail>;

}  // namespace velaro::wire::api
