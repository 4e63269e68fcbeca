#pragma once

#include <string>

#include "base/bytes.h"

// Fresh keys, local sealing and the account export container.
namespace velaro::api {

// Panics ("系统随机数不可用…") when the random source fails.
Bytes random_key();
Bytes seal_local(Bytes key, std::string label, Bytes plaintext);
Bytes open_local(Bytes key, std::string label, Bytes sealed);
Bytes seal_export(Bytes master_key, Bytes plaintext);
Bytes open_export(Bytes master_key, Bytes container);
Bytes sha256(Bytes data);

}  // namespace velaro::api
