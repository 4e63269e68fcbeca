/*
 * Awaits a write, holds its failure as an exception pointer, tells the note, then throws the same
 * failure again.
 */
#include "store/watched_write.h"

namespace velaro::app {

QCoro::Task<void> watchedWrite(QCoro::Task<void> writing, StoreWriteNote note) {
  std::exception_ptr failure;
  try {
    co_await std::move(writing);
  } catch (...) {
    failure = std::current_exception();
  }
  if (note) note(failure);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velaro::app
