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
inline constexpr CoreFunction<wire::api::FileDecryptorRead> fileDecryptorRead;
inline constexpr CoreFunction<wire::api::Sha256> sha256;
inline constexpr CoreFunction<wire::api::Sha256File> sha256File;

// A decryption into a file of a ciphertext file while a download still
// writes it: the core reads what the file holds so far on its own thread,
// one read at a time and in order, while the download goes on. Main thread
// only.
class FileDecryption {
 public:
  FileDecryption(QByteArray key, QString targetPath);
  // An unfinished decryption leaves no plaintext behind.
  ~FileDecryption();
  FileDecryption(const FileDecryption&) = delete;
  FileDecryption& operator=(const FileDecryption&) = delete;

  // The source holds `stored` bytes by now; the first call names it. Never
  // fails: a failure, the core's text, comes out of finish().
  void follow(const QString& sourcePath, qint64 stored);
  // Whether follow() was called.
  bool started() const;
  // After the source is complete: the number of plaintext bytes, once the
  // target holds them.
  QCoro::Task<std::uint64_t> finish(QByteArray ctSha256);

 private:
  struct State;
  static QCoro::Task<void> readStored(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;
  QCoro::Task<void> reading_;
};

}  // namespace velaro::app
