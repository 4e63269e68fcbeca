#pragma once

#include <cstdint>

// The C entry points of libvelaro_core.so: the core defines them, the app
// binds them by name. Nothing else of the core is visible from outside.
extern "C" {

// The result of a synchronous call: exactly `length` bytes that the core
// allocated; handed back to core_free_sync_result once. Length 0: nothing.
struct CoreSyncResult {
  std::uint8_t* data;
  std::int32_t length;
};

// One posted result. Once posted, the bytes belong to the receiver, which
// hands them back through `release` when it has read them.
struct CorePostedBytes {
  std::int64_t length;
  std::uint8_t* data;
  void (*release)(std::uint8_t* data, std::int64_t length);
};

// Hands a result to the app's port; true when the app took it. Called from
// any thread.
typedef bool (*CorePostFunction)(std::int64_t port, const CorePostedBytes* message);

// The app's table of run-time entry points. The core needs none of them besides
// the post function, which it gets on its own; it only checks the version.
struct CoreEngineApi {
  std::int32_t major;
  std::int32_t minor;
};

typedef void (*CoreShutdownCallback)();
}

namespace velaro::wire {

// The generation of the API (ids, modes, layouts) both sides were built from.
inline constexpr std::int32_t kContentHash = 817142461;
inline constexpr std::int32_t kEngineApiMajor = 2;

// The number of bytes that one registered database handle keeps alive.
inline constexpr std::int32_t kLocalDbSizeWord = 168;

template <class F>
struct Export {
  using Function = F;
  const char* name;
};

namespace exports {
inline constexpr Export<std::int32_t (*)()> content_hash{"core_content_hash"};
inline constexpr Export<CoreSyncResult (*)(std::int32_t id, std::uint8_t* buffer, std::int32_t capacity,
                                           std::int32_t length)>
    dispatch_sync{"core_dispatch_sync"};
inline constexpr Export<void (*)(std::int32_t id, std::int64_t port, std::uint8_t* buffer,
                                 std::int32_t capacity, std::int32_t length)>
    dispatch_primary{"core_dispatch_primary"};
inline constexpr Export<void (*)(std::uintptr_t handle)> localdb_retain{"core_localdb_retain"};
inline constexpr Export<void (*)(std::uintptr_t handle)> localdb_release{"core_localdb_release"};
inline constexpr Export<std::uint8_t* (*)(std::int32_t length)> buffer_new{"core_buffer_new"};
inline constexpr Export<std::uint8_t* (*)(std::uint8_t* data, std::int32_t old_length,
                                          std::int32_t new_length)>
    buffer_resize{"core_buffer_resize"};
inline constexpr Export<void (*)(std::uint8_t* data, std::int32_t length)> buffer_free{"core_buffer_free"};
inline constexpr Export<void (*)(CoreSyncResult result)> free_sync_result{"core_free_sync_result"};
inline constexpr Export<std::intptr_t (*)(const CoreEngineApi* table)> init_engine_api{
    "core_init_engine_api"};
inline constexpr Export<void (*)(CorePostFunction post)> store_post_function{"core_store_post_function"};
inline constexpr Export<CoreShutdownCallback (*)()> shutdown_callback{"core_shutdown_callback"};
}  // namespace exports

}  // namespace velaro::wire
