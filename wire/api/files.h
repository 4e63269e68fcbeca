#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"
#include "wire/files_records.h"

// Rows of the API table: the files module.
namespace velaro::wire::api {

template <class V>
struct DecryptFileArgs {
  wire::BytesOf<V> key;
  wire::BytesOf<V> ciphertext;
  static constexpr auto fields() {
    using R = DecryptFileArgs;
    return std::tuple{&R::key, &R::ciphertext};
  }
};

using DecryptFile = wire::Row<15, "decrypt_file", wire::Mode::async, wire::Module::files, DecryptFileArgs,
                              wire::BytesValue, wire::Failure::can_fail>;

template <class V>
struct DecryptFileToArgs {
  wire::BytesOf<V> key;
  wire::StringOf<V> src_path;
  wire::StringOf<V> dst_path;
  wire::BytesOf<V> ct_sha256;
  static constexpr auto fields() {
    using R = DecryptFileToArgs;
    return std::tuple{&R::key, &R::src_path, &R::dst_path, &R::ct_sha256};
  }
};

using DecryptFileTo = wire::Row<16, "decrypt_file_to", wire::Mode::async, wire::Module::files,
                                DecryptFileToArgs, wire::U64Value, wire::Failure::can_fail>;

template <class V>
struct EncryptFileArgs {
  wire::BytesOf<V> key;
  wire::BytesOf<V> plaintext;
  static constexpr auto fields() {
    using R = EncryptFileArgs;
    return std::tuple{&R::key, &R::plaintext};
  }
};

using EncryptFile = wire::Row<41, "encrypt_file", wire::Mode::async, wire::Module::files, EncryptFileArgs,
                              EncryptedFileOf, wire::Failure::can_fail>;

template <class V>
struct EncryptFileToArgs {
  wire::BytesOf<V> key;
  wire::StringOf<V> src_path;
  wire::StringOf<V> dst_path;
  static constexpr auto fields() {
    using R = EncryptFileToArgs;
    return std::tuple{&R::key, &R::src_path, &R::dst_path};
  }
};

using EncryptFileTo = wire::Row<42, "encrypt_file_to", wire::Mode::async, wire::Module::files,
                                EncryptFileToArgs, EncryptedFileInfoOf, wire::Failure::can_fail>;

using Sha256 = wire::Row<87, "sha256", wire::Mode::sync, wire::Module::files, wire::DataArgs,
                         wire::BytesValue, wire::Failure::cannot_fail>;

template <class V>
struct Sha256FileArgs {
  wire::StringOf<V> path;
  static constexpr auto fields() {
    using R = Sha256FileArgs;
    return std::tuple{&R::path};
  }
};

using Sha256File = wire::Row<88, "sha256_file", wire::Mode::async, wire::Module::files, Sha256FileArgs,
                             wire::BytesValue, wire::Failure::can_fail>;

}  // namespace velaro::wire::api
