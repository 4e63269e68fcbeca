/*
 * Finds the handler for a function id by indexing one of two arrays, filled from the modules'
 * entries on the first lookup and only read afterwards.
 */
#include "dispatch/dispatch_table.h"

namespace velaro::dispatch {
namespace {

struct Tables {
  // One slot more than there are ids, so that an id is its own index; slot 0 stays null.
  std::array<SyncHandler, wire::kApiSize + 1> sync{};
  std::array<AsyncHandler, wire::kApiSize + 1> async{};

  Tables() {
    for (auto handlers :
         {module_handlers<wire::Module::account>(), module_handlers<wire::Module::call>(),
          module_handlers<wire::Module::db>(), module_handlers<wire::Module::files>(),
          module_handlers<wire::Module::group>(), module_handlers<wire::Module::media>(),
          module_handlers<wire::Module::messaging>(), module_handlers<wire::Module::simple>(),
          module_handlers<wire::Module::storage>(), module_handlers<wire::Module::voice_fx>()}) {
      for (const HandlerEntry& entry : handlers) {
        // An entry has a handler for one mode and null for the other, which is how an id of the
        // wrong mode yields null.
        sync[static_cast<std::size_t>(entry.id)] = entry.sync;
        async[static_cast<std::size_t>(entry.id)] = entry.async;
      }
    }
  }
};

const Tables& tables() {
  // A local static is built once, even when first lookups run concurrently.
  static const Tables built;
  return built;
}

// The sign is tested first, since -1 cast to size_t would be a huge number.
bool in_table(std::int32_t id) { return id >= 1 && static_cast<std::size_t>(id) <= wire::kApiSize; }

}  // namespace

SyncHandler sync_handler(std::int32_t id) {
  return in_table(id) ? tables().sync[static_cast<std::size_t>(id)] : nullptr;
}

AsyncHandler async_handler(std::int32_t id) {
  return in_table(id) ? tables().async[static_cast<std::size_t>(id)] : nullptr;
}

}  // namespace velaro::dispatch
