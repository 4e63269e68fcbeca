/*
 * Declares the C-linkage entry points that the tests call directly: requests travel as a raw
 * buffer with its capacity and length, a sync call returns its result by value, and a primary call
 * answers later on the port it was given.
 */
#pragma once

#include <cstdint>

#include "wire/entry_points.h"

// The exported entry points, declared as the app binds them.
extern "C" {
std::int32_t core_content_hash();
CoreSyncResult core_dispatch_sync(std::int32_t id, std::uint8_t* buffer, std::int32_t capacity,
                                  std::int32_t length);
void core_dispatch_primary(std::int32_t id, std::int64_t port, std::uint8_t* buffer, std::int32_t capacity,
                           std::int32_t length);
void core_localdb_retain(std::uintptr_t handle);
void core_localdb_release(std::uintptr_t handle);
std::uint8_t* core_buffer_new(std::int32_t length);
std::uint8_t* core_buffer_resize(std::uint8_t* data, std::int32_t old_length, std::int32_t new_length);
void core_free_sync_result(CoreSyncResult result);
std::intptr_t core_init_engine_api(const CoreEngineApi* table);
}
