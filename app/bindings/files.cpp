/*
 * Decrypts a file while it is still growing, by letting the core catch up with the size last
 * reported. follow() records the new size and starts readStored() if none is running; finish()
 * waits for that loop and then closes the decryptor. The loop shares State with the object, so it
 * can outlive it. The first failure is kept in State and ends further reading.
 */
#include "bindings/files.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velaro::app {
namespace {

QCoro::Task<void> nothing() { co_return; }

}  // namespace

struct FileDecryption::State {
  QByteArray key;
  QString targetPath;
  std::optional<std::uint64_t> decryptor;
  qint64 stored = 0;  // what the source holds, as last said
  qint64 read = 0;    // what the core was asked to read
  bool reading = false;
  std::exception_ptr failure;
};

FileDecryption::FileDecryption(QByteArray key, QString targetPath)
    : state_(std::make_shared<State>()), reading_(nothing()) {
  state_->key = std::move(key);
  state_->targetPath = std::move(targetPath);
}

FileDecryption::~FileDecryption() {
  // The coroutine may still hold State, so the key is overwritten here and not left to the last
  // owner.
  state_->key.fill('\0');
  // A read still running finds no decryptor and stops there.
  if (const auto decryptor = std::exchange(state_->decryptor, std::nullopt)) {
    fileDecryptorDrop({.decryptor = *decryptor});
  }
  // Makes a loop that is still waiting stop when it resumes.
  if (!state_->failure) state_->failure = std::make_exception_ptr(std::runtime_error("decryption dropped"));
}

// A first follow() that failed has no decryptor but a failure, and still counts as started.
bool FileDecryption::started() const { return state_->decryptor || state_->failure; }

void FileDecryption::follow(const QString& sourcePath, qint64 stored) {
  if (state_->failure) return;
  if (!state_->decryptor) {
    try {
      state_->decryptor =
          fileDecryptorNew({.key = state_->key, .src_path = sourcePath, .dst_path = state_->targetPath});
    } catch (...) {
      state_->failure = std::current_exception();
    }
    // Only creating the decryptor needs the key, so it is overwritten whether that worked or not.
    state_->key.fill('\0');
    if (state_->failure) return;
  }
  state_->stored = stored;
  // A running loop sees the new size by itself; a second one would break the one-read-at-a-time
  // order.
  if (!state_->reading) {
    state_->reading = true;
    reading_ = readStored(state_);
  }
}

QCoro::Task<void> FileDecryption::readStored(std::shared_ptr<State> state) {
  while (state->read < state->stored && !state->failure) {
    // Set before waiting, so growth meanwhile shows up as read < stored. If 100 is being read
    // while follow() reports 250 and then 300, the next round asks for 300 at once.
    state->read = state->stored;
    try {
      // Named, not braced inside co_await: GCC 12 destroys such a temporary twice.
      const AppArgs<wire::api::FileDecryptorRead> args{.decryptor = *state->decryptor,
                                                       .size = static_cast<std::uint64_t>(state->read)};
      co_await fileDecryptorRead(args);
    } catch (...) {
      // The core ended the decryptor with its failure.
      state->failure = std::current_exception();
      // Cleared so that the destructor does not drop a decryptor that has already ended.
      state->decryptor.reset();
    }
  }
  state->reading = false;
}

QCoro::Task<std::uint64_t> FileDecryption::finish(QByteArray ctSha256) {
  const std::shared_ptr<State> state = state_;
  // The last read must end first, as it may still set the failure tested below.
  co_await std::move(reading_);
  reading_ = nothing();
  if (state->failure) std::rethrow_exception(state->failure);
  if (!state->decryptor) throw std::logic_error("a decryption finished before it followed a file");
  // The decryptor is given up before the call, so the destructor will not drop it as well.
  const AppArgs<wire::api::FileDecryptorFinish> args{.decryptor = *std::exchange(state->decryptor, std::nullopt),
                                                     .size = static_cast<std::uint64_t>(state->stored),
                                                     .ct_sha256 = std::move(ctSha256)};
  co_return co_await fileDecryptorFinish(args);
}

}  // namespace velaro::app
