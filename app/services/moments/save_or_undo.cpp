/*
 * Awaits a save and rolls back the in-memory change before the caller sees the failure;
 * persistOrUndo adds its exception type on top of saveOrUndo.
 */
#include "services/moments/save_or_undo.h"

#include <exception>

#include "runtime/errors.h"

namespace velaro::app::moments {

QCoro::Task<void> saveOrUndo(QCoro::Task<void> saving, std::function<void()> undo) {
  std::exception_ptr failure;
  try {
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // If undo throws, that exception reaches the caller instead of the save's.
  undo();
  std::rethrow_exception(failure);
}

QCoro::Task<void> persistOrUndo(QCoro::Task<void> saving, std::function<void()> undo) {
  try {
    co_await saveOrUndo(std::move(saving), std::move(undo));
  } catch (...) {
    throw PersistException(std::current_exception());
  }
}

}  // namespace velaro::app::moments
