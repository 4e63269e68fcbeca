#pragma once

#include <string>

#include "base/bytes.h"
#include "wire/api/storage.h"

// Fresh keys, local sealing, the account export container and the local
// database key.
namespace velaro::api {

using SealExportArgs = wire::api::SealExportArgs<CoreVocabulary>;
using OpenExportArgs = wire::api::OpenExportArgs<CoreVocabulary>;

// Panics ("系统随机数不可用…") when the random source fails.
Bytes random_key();
Bytes seal_local(Bytes key, std::string label, Bytes plaintext);
Bytes open_local(Bytes key, std::string label, Bytes sealed);
Bytes seal_export(SealExportArgs args);
Bytes open_export(OpenExportArgs args);
// The key of the local database, derived from the master seed.
Bytes local_db_key(Bytes master_key);

}  // namespace velaro::api
