#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

// Writes whose outcome tells whether the store can write at all, for the
// notice of a full disk or a read-only folder.
namespace velaro::app {

// Told of each watched write: its failure, or null once it went through.
using StoreWriteNote = std::function<void(const std::exception_ptr& failure)>;

// Runs the write and tells the note (when there is one) how it went; a
// failure is passed on.
QCoro::Task<void> watchedWrite(QCoro::Task<void> writing, StoreWriteNote note);

}  // namespace velaro::app
