#pragma once

#include "bindings/core_calls.h"
#include "bindings/files_records.h"
#include "wire/api/files.h"

// The app functions of the files module (its records: bindings/files_records.h).
namespace velaro::app {

inline constexpr CoreFunction<wire::api::DecryptFile> decryptFile;
inline constexpr CoreFunction<wire::api::DecryptFileTo> decryptFileTo;
inline constexpr CoreFunction<wire::api::EncryptFile> encryptFile;
inline constexpr CoreFunction<wire::api::EncryptFileTo> encryptFileTo;
inline constexpr CoreFunction<wire::api::Sha256> sha256;
inline constexpr CoreFunction<wire::api::Sha256File> sha256File;

}  // namespace velaro::app
