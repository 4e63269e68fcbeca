#pragma once

#include <cstdint>
#include <exception>

#include "dispatch/buffers.h"
#include "wire/entry_points.h"

// Posting the results of asynchronous calls to the app's ports through the
// post function that the app stored.
namespace velaro::dispatch {

void store_post_function(CorePostFunction post);

// Adds one to the count of shutdown callbacks handed out and returns the
// callback; when the count is back at 0, results are dropped from then on.
CoreShutdownCallback shutdown_callback();

// Hands the result to the app's port. When there is no post function or the
// app does not take it, the core frees the result and writes a warning line.
void post_result(std::int64_t port, ResultMessage result) noexcept;

// Posts the panic result of a caught panic; one that cannot be posted is
// dropped without a word.
void post_panic(std::int64_t port, std::exception_ptr panic) noexcept;

}  // namespace velaro::dispatch
