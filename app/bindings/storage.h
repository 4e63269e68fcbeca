/*
 * Names the storage calls for app code by pairing each descriptor type with the CoreFunction
 * template, as compile-time constants that differ in type alone and hold no logic.
 */
#pragma once

#include "bindings/core_calls.h"
#include "wire/api/storage.h"

// The app functions of the storage module.
namespace velaro::app {

inline constexpr CoreFunction<wire::api::LocalDbKey> localDbKey;
inline constexpr CoreFunction<wire::api::OpenExport> openExport;
inline constexpr CoreFunction<wire::api::OpenLocal> openLocal;
inline constexpr CoreFunction<wire::api::RandomKey> randomKey;
inline constexpr CoreFunction<wire::api::SealExport> sealExport;
inline constexpr CoreFunction<wire::api::SealLocal> sealLocal;

}  // namespace velaro::app
