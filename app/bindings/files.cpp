#include "bindings/files.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velaro::app {
namespace {

constexpr qsizetype kHeaderBytes = 16;

QCoro::Task<void> nothing() { co_return; }

}  // namespace

struct FileDecryption::State {
  QByteArray key;
  QString targetPath;
  QByteArray header;
  std::optional<std::uint64_t> decryptor;
  QByteArray gathered;  // arrived, not handed to the core yet
  bool writing = false;
  std::exception_ptr failure;
};

FileDecryption::FileDecryption(QByteArray key, QString targetPath)
    : state_(std::make_shared<State>()), writing_(nothing()) {
  state_->key = std::move(key);
  state_->targetPath = std::move(targetPath);
}

FileDecryption::~FileDecryption() {
  state_->key.fill('\0');
  // A write still running finds no decryptor and stops there.
  if (const auto decryptor = std::exchange(state_->decryptor, std::nullopt)) {
    fileDecryptorDrop({.decryptor = *decryptor});
  }
  if (!state_->failure) state_->failure = std::make_exception_ptr(std::runtime_error("decryption dropped"));
}

void FileDecryption::open() {
  try {
    state_->decryptor = fileDecryptorNew(
        {.key = state_->key, .header = state_->header, .dst_path = state_->targetPath});
  } catch (...) {
    state_->failure = std::current_exception();
  }
  state_->key.fill('\0');
}

void FileDecryption::write(const QByteArray& ciphertext) {
  if (state_->failure) return;
  qsizetype used = 0;
  if (!state_->decryptor) {
    used = std::min(kHeaderBytes - state_->header.size(), ciphertext.size());
    state_->header += ciphertext.first(used);
    if (state_->header.size() < kHeaderBytes) return;
    open();
    if (state_->failure) return;
  }
  if (used == 0 && state_->gathered.isEmpty()) {
    state_->gathered = ciphertext;  // shared, not copied
  } else {
    state_->gathered.append(QByteArrayView(ciphertext).sliced(used));
  }
  if (!state_->writing && !state_->gathered.isEmpty()) {
    state_->writing = true;
    writing_ = writeGathered(state_);
  }
}

QCoro::Task<void> FileDecryption::writeGathered(std::shared_ptr<State> state) {
  while (!state->gathered.isEmpty() && !state->failure) {
    try {
      // Named, not braced inside co_await: GCC 12 destroys such a temporary twice.
      const AppArgs<wire::api::FileDecryptorWrite> args{.decryptor = *state->decryptor,
                                                        .ciphertext = std::exchange(state->gathered, {})};
      co_await fileDecryptorWrite(args);
    } catch (...) {
      // The core ended the decryptor with its failure.
      state->failure = std::current_exception();
      state->decryptor.reset();
    }
  }
  state->writing = false;
}

QCoro::Task<std::uint64_t> FileDecryption::finish(QByteArray ctSha256) {
  const std::shared_ptr<State> state = state_;
  co_await std::move(writing_);
  writing_ = nothing();
  // A ciphertext shorter than its header gets the core's own refusal.
  if (!state->decryptor && !state->failure) open();
  if (state->failure) std::rethrow_exception(state->failure);
  const std::uint64_t decryptor = *std::exchange(state->decryptor, std::nullopt);
  const AppArgs<wire::api::FileDecryptorFinish> args{.decryptor = decryptor, .ct_sha256 = std::move(ctSha256)};
  co_return co_await fileDecryptorFinish(args);
}

}  // namespace velaro::app
