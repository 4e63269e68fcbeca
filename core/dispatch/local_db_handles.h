#pragma once

#include "dispatch/handle_table.h"

namespace velaro::db {
class LocalDb;
}

namespace velaro::dispatch {

// Every open database, by the handle value that the app holds.
HandleTable<db::LocalDb>& local_db_handles();

}  // namespace velaro::dispatch
