#pragma once

#include "bindings/core_calls.h"
#include "wire/api/files.h"
#include "wire/files_records.h"

// The app functions of the files module and the app's classes of its records.
namespace velaro::app {

using EncryptedFile = EncryptedFileOf<QtVocabulary>;
using EncryptedFileInfo = EncryptedFileInfoOf<QtVocabulary>;

inline constexpr CoreFunction<wire::api::DecryptFile> decryptFile;
inline constexpr CoreFunction<wire::api::DecryptFileTo> decryptFileTo;
inline constexpr CoreFunction<wire::api::EncryptFile> encryptFile;
inline constexpr CoreFunction<wire::api::EncryptFileTo> encryptFileTo;
inline constexpr CoreFunction<wire::api::Sha256> sha256;
inline constexpr CoreFunction<wire::api::Sha256File> sha256File;

}  // namespace velaro::app
