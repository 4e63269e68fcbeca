#pragma once

#include <memory>
#include <string>

#include "base/bytes.h"
#include "db/local_db.h"
#include "db/sql_connection.h"

namespace velaro::db::testing {

// The secret that the tests open their databases with, and its database key
// (Python: HKDF(SHA512, 32, salt=None, info=b"im/local-sqlcipher/v1").derive(bytes([7] * 64))).
inline const Bytes kSecret(64, 7);
inline constexpr const char* kSecretKeyHex =
    "489925c6c10b6b868046dec479dac9a3fc1708dd06b896fcffd4190af302afa2";

// A second connection to a database file, keyed by hand with the key above,
// for looking at or planting rows behind the database layer's back.
inline std::unique_ptr<Connection> keyed_by_hand(const std::string& path) {
  auto connection = std::make_unique<Connection>(path);
  connection->execute_batch((std::string("PRAGMA key = \"x'") + kSecretKeyHex + "'\";").c_str());
  return connection;
}

inline LocalDb::Turn turn(const std::unique_ptr<LocalDb>& db) { return LocalDb::Turn(*db); }

}  // namespace velaro::db::testing
