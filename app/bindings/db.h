#pragma once

#include "bindings/core_calls.h"
#include "bindings/db_records.h"
#include "bindings/local_db.h"
#include "wire/api/db.h"

// The app functions of the db module (its records: bindings/db_records.h).
namespace velaro::app {

inline constexpr CoreFunction<wire::api::OpenDb> openDb;

}  // namespace velaro::app
