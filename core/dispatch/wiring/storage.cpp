#include "api/storage/storage.h"

#include "dispatch/dispatch_table.h"

// The rows of the storage module and the API functions they call.
namespace velaro::dispatch {

template <>
struct Binding<wire::api::LocalDbKey> : Wired<&api::local_db_key> {};
template <>
struct Binding<wire::api::OpenExport> : Wired<&api::open_export> {};
template <>
struct Binding<wire::api::OpenLocal> : Wired<&api::open_local> {};
template <>
struct Binding<wire::api::RandomKey> : Wired<&api::random_key> {};
template <>
struct Binding<wire::api::SealExport> : Wired<&api::seal_export> {};
template <>
struct Binding<wire::api::SealLocal> : Wired<&api::seal_local> {};
template std::span<const HandlerEntry> module_handlers<wire::Module::storage>();

}  // namespace velaro::dispatch
