/*
 * Declares the rows that encrypt, decrypt and hash, in two styles: some take and return whole byte
 * arrays, others take paths so that file contents need not cross the call. The file_decryptor_
 * rows are the ones with state between calls: the number from file_decryptor_new is the first
 * argument of read, finish and drop. Rows that touch file contents by path are async and can fail,
 * while sha256 and file_decryptor_drop are sync and cannot.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "wire/api_row.h"
#include "wire/files_records.h"

// Rows of the API table: the files module.
namespace velaro::wire::api {

// The whole ciphertext is held in memory and the result is a second byte array, so large files fit
// decrypt_file_to better.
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

// The result is one 64-bit number, so the decrypted data is not returned to the caller.
template <class V>
struct DecryptFileToArgs {
  wire::BytesOf<V> key;
  // Source comes before destination, and both are strings, so a swap compiles.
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

// Gives an EncryptedFileOf record where decrypt_file gives bare bytes, so the result cannot be
// passed straight back as ciphertext.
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

// Takes no ct_sha256, unlike decrypt_file_to. Its result is the EncryptedFileInfoOf record, not
// the encrypted data.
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

// A decryptor of a ciphertext file that is still being written
// (files::FollowingDecryptor), held by the number that file_decryptor_new
// gives. A read that fails, and finish, end the decryptor; drop ends one that
// is no longer wanted.
template <class V>
struct FileDecryptorNewArgs {
  // No digest is asked for at this point: the source is still growing, so ct_sha256 comes with
  // file_decryptor_finish.
  wire::BytesOf<V> key;
  wire::StringOf<V> src_path;
  wire::StringOf<V> dst_path;
  static constexpr auto fields() {
    using R = FileDecryptorNewArgs;
    return std::tuple{&R::key, &R::src_path, &R::dst_path};
  }
};

using FileDecryptorNew = wire::Row<108, "file_decryptor_new", wire::Mode::sync, wire::Module::files,
                                   FileDecryptorNewArgs, wire::U64Value, wire::Failure::can_fail>;

// size is a running total, not the length of the newest part: if 4096 bytes are there and 1000
// more arrive, the next read passes 5096.
template <class V>
struct FileDecryptorReadArgs {
  // A plain integer does not depend on V; the initialiser keeps an unfilled record from holding an
  // indeterminate number.
  std::uint64_t decryptor = 0;
  std::uint64_t size = 0;  // what the source holds by now
  static constexpr auto fields() {
    using R = FileDecryptorReadArgs;
    return std::tuple{&R::decryptor, &R::size};
  }
};

using FileDecryptorRead = wire::Row<109, "file_decryptor_read", wire::Mode::async, wire::Module::files,
                                    FileDecryptorReadArgs, wire::NoValue, wire::Failure::can_fail>;

// This call ends the decryptor, so the number cannot be used for a later read.
template <class V>
struct FileDecryptorFinishArgs {
  std::uint64_t decryptor = 0;
  std::uint64_t size = 0;  // the source's final length
  wire::BytesOf<V> ct_sha256;
  static constexpr auto fields() {
    using R = FileDecryptorFinishArgs;
    return std::tuple{&R::decryptor, &R::size, &R::ct_sha256};
  }
};

using FileDecryptorFinish = wire::Row<107, "file_decryptor_finish", wire::Mode::async, wire::Module::files,
                                      FileDecryptorFinishArgs, wire::U64Value, wire::Failure::can_fail>;

// Being sync and cannot_fail, the row fits clean-up paths that can neither wait nor handle an
// error.
template <class V>
struct FileDecryptorDropArgs {
  std::uint64_t decryptor = 0;
  static constexpr auto fields() {
    using R = FileDecryptorDropArgs;
    return std::tuple{&R::decryptor};
  }
};

using FileDecryptorDrop = wire::Row<106, "file_decryptor_drop", wire::Mode::sync, wire::Module::files,
                                    FileDecryptorDropArgs, wire::NoValue, wire::Failure::cannot_fail>;

using Sha256 = wire::Row<86, "sha256", wire::Mode::sync, wire::Module::files, wire::DataArgs,
                         wire::BytesValue, wire::Failure::cannot_fail>;

// Unlike sha256, which gets its bytes from the caller, this row has to read a file, so it is async
// and can fail.
template <class V>
struct Sha256FileArgs {
  wire::StringOf<V> path;
  static constexpr auto fields() {
    using R = Sha256FileArgs;
    return std::tuple{&R::path};
  }
};

using Sha256File = wire::Row<87, "sha256_file", wire::Mode::async, wire::Module::files, Sha256FileArgs,
                             wire::BytesValue, wire::Failure::can_fail>;

}  // namespace velaro::wire::api
