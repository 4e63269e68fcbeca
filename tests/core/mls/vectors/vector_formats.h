#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "base/bytes.h"
#include "encoding/hex.h"
#include "support/vectors.h"

// One runner per format of the public MLS interoperability vectors; each
// checks one case of its file with GoogleTest assertions.
namespace velaro::mls::vectors {

using Json = nlohmann::json;
using testing::hex;

inline std::string hex_of(ByteView bytes) { return hex_encode(bytes); }
// A hex field of a case, as bytes.
inline Bytes field(const Json& object, const char* name) { return hex(object.at(name).get<std::string>()); }

void run_tree_math(const Json& test);
void run_deserialization(const Json& test);
void run_messages(const Json& test);
void run_crypto_basics(const Json& test);
void run_secret_tree(const Json& test);
void run_key_schedule(const Json& test);
void run_transcript_hashes(const Json& test);
void run_psk_secret(const Json& test);
void run_message_protection(const Json& test);
void run_tree_validation(const Json& test);
void run_tree_operations(const Json& test);
void run_treekem(const Json& test);
void run_welcome(const Json& test);
void run_passive_client(const Json& test);

}  // namespace velaro::mls::vectors
