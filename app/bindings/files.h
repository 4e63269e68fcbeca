#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "bindings/core_calls.h"
#include "bindings/files_records.h"
#include "wire/api/files.h"

// The app functions of the files module (its records: bindings/files_records.h).
namespace velaro::app {

inline constexpr CoreFunction<wire::api::DecryptFile> decryptFile;
inline constexpr CoreFunction<wire::api::DecryptFileTo> decryptFileTo;
inline constexpr CoreFunction<wire::api::EncryptFile> encryptFile;
inline constexpr CoreFunction<wire::api::EncryptFileTo> encryptFileTo;
inline constexpr CoreFunction<wire::api::FileDecryptorDrop> fileDecryptorDrop;
inline constexpr CoreFunction<wire::api::FileDecryptorFinish> fileDecryptorFinish;
inline constexpr CoreFunction<wire::api::FileDecryptorNew> fileDecryptorNew;
inline constexpr CoreFunction<wire::api::FileDecryptorWrite> fileDecryptorWrite;
inline constexpr CoreFunction<wire::api::Sha256> sha256;
inline constexpr CoreFunction<wire::api::Sha256File> sha256File;

// A chunk-wise decryption into a file of a ciphertext while it arrives, as a
// download does. Pieces gather while the core opens the earlier ones, one
// call at a time and in order, so that the core's work overlaps the
// arrival. Main thread only.
class FileDecryption {
 public:
  FileDecryption(QByteArray key, QString targetPath);
  // An unfinished decryption leaves no plaintext behind.
  ~FileDecryption();
  FileDecryption(const FileDecryption&) = delete;
  FileDecryption& operator=(const FileDecryption&) = delete;

  // The next bytes of the ciphertext. Never fails: a failure, the core's
  // text, comes out of finish().
  void write(const QByteArray& ciphertext);
  // After the last write: the number of plaintext bytes, once the target
  // holds them.
  QCoro::Task<std::uint64_t> finish(QByteArray ctSha256);

 private:
  struct State;
  static QCoro::Task<void> writeGathered(std::shared_ptr<State> state);
  void open();

  std::shared_ptr<State> state_;
  QCoro::Task<void> writing_;
};

}  // namespace velaro::app
