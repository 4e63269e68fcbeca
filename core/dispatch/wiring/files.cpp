/*
 * Connects the file calls of the wire format to their API functions at compile time, one Binding
 * per call type, and instantiates the files module's handler list in this translation unit.
 */
#include "api/files/files.h"

#include "dispatch/dispatch_table.h"

// The rows of the files module and the API functions they call.
namespace velaro::dispatch {

template <>
struct Binding<wire::api::DecryptFile> : Wired<&api::decrypt_file> {};
template <>
struct Binding<wire::api::DecryptFileTo> : Wired<&api::decrypt_file_to> {};
template <>
struct Binding<wire::api::EncryptFile> : Wired<&api::encrypt_file> {};
template <>
struct Binding<wire::api::EncryptFileTo> : Wired<&api::encrypt_file_to> {};
// The four decryptor bindings use plain Wired, without the handles() and receiver() members that
// db.cpp adds for its database methods.
template <>
struct Binding<wire::api::FileDecryptorDrop> : Wired<&api::file_decryptor_drop> {};
template <>
struct Binding<wire::api::FileDecryptorFinish> : Wired<&api::file_decryptor_finish> {};
template <>
struct Binding<wire::api::FileDecryptorNew> : Wired<&api::file_decryptor_new> {};
template <>
struct Binding<wire::api::FileDecryptorRead> : Wired<&api::file_decryptor_read> {};
template <>
struct Binding<wire::api::Sha256> : Wired<&api::sha256> {};
template <>
struct Binding<wire::api::Sha256File> : Wired<&api::sha256_file> {};
// A new binding goes above this line, so that it is declared before the instantiation.
template std::span<const HandlerEntry> module_handlers<wire::Module::files>();

}  // namespace velaro::dispatch
