// The C entry points of libvelaro_core.so, the only symbols it exports.
#include "wire/entry_points.h"

#include <cstdint>
#include <type_traits>

#include "dispatch/buffers.h"
#include "dispatch/dispatch_table.h"
#include "dispatch/fatal.h"
#include "dispatch/local_db_handles.h"
#include "dispatch/posting.h"

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// where the build hides symbols.
#define VELARO_EXPORT extern "C" __attribute__((visibility("default")))

using namespace velaro;

VELARO_EXPORT std::int32_t core_content_hash() { return wire::kContentHash; }

// The core takes the argument buffer over with this call. The result belongs to the app until it
// goes back through core_free_sync_result.
VELARO_EXPORT CoreSyncResult core_dispatch_sync(std::int32_t id, std::uint8_t* buffer, std::int32_t capacity,
                                                std::int32_t length) {
  dispatch::SyncHandler handler = dispatch::sync_handler(id);
  // Null stands for an id outside the table and for an asynchronous id alike.
  if (handler == nullptr) dispatch::fatal("internal error: entered unreachable code");
  return handler(buffer, capacity, length);
}

// Returns once the arguments are decoded and the job is queued; the outcome, including a failure
// to decode, goes to the port.
VELARO_EXPORT void core_dispatch_primary(std::int32_t id, std::int64_t port, std::uint8_t* buffer,
                                         std::int32_t capacity, std::int32_t length) {
  dispatch::AsyncHandler handler = dispatch::async_handler(id);
  if (handler == nullptr) dispatch::fatal("internal error: entered unreachable code");
  handler(port, buffer, capacity, length);
}

// An asynchronous call on a database uses up one hold, so the app adds one here before each such
// call to keep its own.
VELARO_EXPORT void core_localdb_retain(std::uintptr_t handle) {
  if (!dispatch::local_db_handles().retain(handle))
    dispatch::fatal("internal error: unknown database handle");
}

// Giving back the last hold unregisters the handle, and the database may be destroyed on this
// thread. Any later use of the value finds nothing, which here ends the process.
VELARO_EXPORT void core_localdb_release(std::uintptr_t handle) {
  if (!dispatch::local_db_handles().release(handle))
    dispatch::fatal("internal error: unknown database handle");
}

VELARO_EXPORT std::uint8_t* core_buffer_new(std::int32_t length) { return dispatch::allocate_buffer(length); }

VELARO_EXPORT std::uint8_t* core_buffer_resize(std::uint8_t* data, std::int32_t old_length,
                                               std::int32_t new_length) {
  return dispatch::resize_buffer(data, old_length, new_length);
}

// No flag tells whether the buffer held a secret, so it is always wiped. The length must be the
// one it was allocated with, as the wipe covers exactly that many bytes.
VELARO_EXPORT void core_buffer_free(std::uint8_t* data, std::int32_t length) {
  // Checked before the cast, which would turn -1 into the largest size_t.
  if (length < 0) dispatch::fatal("negative buffer length");
  dispatch::free_buffer(data, static_cast<std::size_t>(length), true);
}

VELARO_EXPORT void core_free_sync_result(CoreSyncResult result) { dispatch::free_sync_result(result); }

VELARO_EXPORT std::intptr_t core_init_engine_api(const CoreEngineApi* table) {
  // Only the major version is compared, and the table is not kept: 0 means a match, -1 a null
  // table or another major version.
  return table != nullptr && table->major == wire::kEngineApiMajor ? 0 : -1;
}

VELARO_EXPORT void core_store_post_function(CorePostFunction post) { dispatch::store_post_function(post); }

VELARO_EXPORT CoreShutdownCallback core_shutdown_callback() { return dispatch::shutdown_callback(); }

// The exports match the declarations that the app binds.
#define VELARO_SAME_AS_DECLARED(name) \
  static_assert(std::is_same_v<decltype(&core_##name), decltype(wire::exports::name)::Function>)
// C symbols carry no parameter types, so the linker would accept a changed signature; these checks
// stop the build instead. A new export needs its own line here.
VELARO_SAME_AS_DECLARED(content_hash);
VELARO_SAME_AS_DECLARED(dispatch_sync);
VELARO_SAME_AS_DECLARED(dispatch_primary);
VELARO_SAME_AS_DECLARED(localdb_retain);
VELARO_SAME_AS_DECLARED(localdb_release);
VELARO_SAME_AS_DECLARED(buffer_new);
VELARO_SAME_AS_DECLARED(buffer_resize);
VELARO_SAME_AS_DECLARED(buffer_free);
VELARO_SAME_AS_DECLARED(free_sync_result);
VELARO_SAME_AS_DECLARED(init_engine_api);
VELARO_SAME_AS_DECLARED(store_post_function);
VELARO_SAME_AS_DECLARED(shutdown_callback);
