/*
 * Turns a master secret into an open, keyed database with its tables in place. The order of the
 * steps matters: the key is set before the first read, that read proves it, and only then do the
 * settings and the schema follow, so a wrong key fails before the tables are touched.
 */
#include "db/local_db.h"

#include <string_view>

#include "account/account_error.h"
#include "base/error.h"
#include "base/secret_bytes.h"
#include "crypto/kdf.h"

namespace velaro::db {

namespace {

// Part of the key derivation: with another text the same secret gives another key, and existing
// databases no longer open.
constexpr std::string_view kKeyInfo = "im/local-sqlcipher/v1";
constexpr std::size_t kKeySize = 32;

constexpr std::string_view kSchema = R"(
CREATE TABLE IF NOT EXISTS state (
    id INTEGER PRIMARY KEY CHECK (id = 0),
    json TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS friends (
    sub_uid TEXT NOT NULL,
    sid TEXT NOT NULL,
    json TEXT NOT NULL CHECK (json_valid(json)),
    PRIMARY KEY (sub_uid, sid)
);
CREATE TABLE IF NOT EXISTS groups (
    sub_uid TEXT NOT NULL,
    gid TEXT NOT NULL,
    mls BLOB NOT NULL,
    meta TEXT NOT NULL CHECK (json_valid(meta)),
    PRIMARY KEY (sub_uid, gid)
);
)";
// An edit that changes the schema's length, even by one space, stops the build until this number
// is changed too.
static_assert(kSchema.size() == 467);

// PRAGMA key = "x'<64 hex digits>'"; in a buffer that never grows, so that
// no copy of the key is left behind in freed memory.
SecretBytes key_statement(const SecretBytes& key) {
  constexpr std::string_view kHead = "PRAGMA key = \"x'";
  constexpr std::string_view kTail = "'\";";
  constexpr char kDigits[] = "0123456789abcdef";
  // 16 bytes of head, 64 digits and 3 of tail make 83. With the terminator, 96 bytes would suffice
  // for keys of up to 38 bytes.
  SecretBytes statement(96);
  std::uint8_t* out = statement.data();
  for (const char c : kHead) *out++ = static_cast<std::uint8_t>(c);
  for (const std::uint8_t byte : key.view()) {
    *out++ = static_cast<std::uint8_t>(kDigits[byte >> 4]);
    *out++ = static_cast<std::uint8_t>(kDigits[byte & 0x0f]);
  }
  for (const char c : kTail) *out++ = static_cast<std::uint8_t>(c);
  *out = 0;  // 83 bytes and the terminator
  return statement;
}

// A query whose one row is not looked at.
void query_row(Connection& connection, std::string_view sql) {
  Statement statement = connection.prepare(sql);
  if (!statement.step()) throw Error("the query returned no rows");
}

}  // namespace

std::unique_ptr<LocalDb> open_db(ByteView secret, const std::string& path) {
  account::require_master_key_size(secret);
  SecretBytes key = crypto::hkdf(crypto::HashAlg::Sha512, {}, secret, as_bytes(kKeyInfo), kKeySize);

  auto connection = std::make_unique<Connection>(path);
  {
    const SecretBytes statement = key_statement(key);
    key = SecretBytes();
    connection->execute_batch("PRAGMA cipher_memory_security = ON;");
    connection->execute_batch(reinterpret_cast<const char*>(statement.data()));
  }

  try {
    // Setting the key does not test it; a wrong one shows at the first read of the file. A new,
    // empty database counts 0 and passes.
    query_row(*connection, "SELECT count(*) FROM sqlite_master");
  } catch (const Error& e) {
    throw Error("本地数据库打不开：密钥不对或文件已损坏", e);
  }

  connection->execute_batch("PRAGMA secure_delete = ON;");
  query_row(*connection, "PRAGMA journal_mode = WAL");
  query_row(*connection, "PRAGMA journal_size_limit = 4194304");
  // The view covers a string literal, so its data ends in the NUL that execute_batch needs.
  connection->execute_batch(kSchema.data());
  return std::make_unique<LocalDb>(std::move(connection));
}

}  // namespace velaro::db
