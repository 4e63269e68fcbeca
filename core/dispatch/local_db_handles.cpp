#include "dispatch/local_db_handles.h"

namespace velaro::dispatch {

HandleTable<db::LocalDb>& local_db_handles() {
  // Never destroyed: calls still running at exit may hold handles.
  static auto* const handles = new HandleTable<db::LocalDb>();
  return *handles;
}

}  // namespace velaro::dispatch
