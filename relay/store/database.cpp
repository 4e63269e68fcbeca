/*
 * Wraps a single SQLite connection behind a single mutex. A caller takes the lock, passes it to
 * each query or exec, and gets back a short-lived Query over a statement from the cache; a
 * Transaction groups several such calls. SQLite errors turn into std::runtime_error, and a missing
 * or foreign lock into std::logic_error. The lock must outlive the Query and Transaction objects
 * made under it, so it is declared before them.
 */
#include "store/database.h"

#include <sqlite3.h>

#include <stdexcept>

#include "store/schema.h"

namespace velaro::relay {

Query::Query(Database& db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}

// The statement belongs to the cache, so it is reset and not finalized. Without the reset a
// half-read SELECT would hold its read open, and without the clearing the next user could inherit
// old values.
Query::~Query() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

Query& Query::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) db_.fail("bind");
  return *this;
}

Query& Query::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be gone before step
  // runs.
  if (sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
      SQLITE_OK) {
    db_.fail("bind");
  }
  return *this;
}

Query& Query::bind(int index, ByteView value) {
  // SQLite binds NULL when given a null pointer, and an empty view may hold one. Pointing at a
  // dummy byte with size 0 stores an empty blob, which a NOT NULL column accepts.
  static const std::uint8_t kEmpty = 0;
  const void* data = value.empty() ? &kEmpty : value.data();
  if (sqlite3_bind_blob64(statement_, index, data, value.size(), SQLITE_TRANSIENT) != SQLITE_OK) db_.fail("bind");
  return *this;
}

Query& Query::bind_null(int index) {
  if (sqlite3_bind_null(statement_, index) != SQLITE_OK) db_.fail("bind");
  return *this;
}

bool Query::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.fail("step");
}

void Query::run() {
  while (step()) {
  }
}

std::int64_t Query::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Query::text(int column) const {
  const auto* data = sqlite3_column_text(statement_, column);
  // The size is asked for after the text, since fetching the text may convert the value and change
  // its length. NULL comes back as an empty string; is_null tells the two apart.
  const int size = sqlite3_column_bytes(statement_, column);
  return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

Bytes Query::blob(int column) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  const int size = sqlite3_column_bytes(statement_, column);
  return data == nullptr ? Bytes() : Bytes(data, data + size);
}

bool Query::is_null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

Database::Database(const std::filesystem::path& file) {
  // NOMUTEX turns off SQLite's own locking of the connection; mutex_ does that work.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // A failed open can still leave a handle. Its message is copied before the close frees it, and
    // the close is done here because the destructor does not run when a constructor throws.
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(db_, 5000);
  // WAL with normal syncs: a committed write is in the log file before the
  // relay answers, so a crash or kill of the relay loses nothing it answered
  // for; only a power failure may lose the last commits.
  const Lock held = lock();
  exec(held, "PRAGMA journal_mode = WAL");
  exec(held, "PRAGMA synchronous = NORMAL");
  // SQLite applies this per connection. The ON DELETE CASCADE clauses in the schema depend on it.
  exec(held, "PRAGMA foreign_keys = ON");
  exec(held, std::string(kSchema));
}

Database::~Database() {
  // Statements go first: sqlite3_close refuses to close a connection that still has some.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

void Database::check(const Lock& lock) const {
  if (lock.mutex() != &mutex_ || !lock.owns_lock())
    throw std::logic_error("relay database used without holding its lock");
}

// The same text gives the same statement, so two live Query objects must not share one SQL string:
// they would share bindings and cursor. Values belong in parameters, as each new text adds a cache
// entry that stays until the database closes.
Query Database::query(const Lock& lock, const std::string& sql) {
  check(lock);
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK) {
      fail("prepare");
    }
    it = statements_.emplace(sql, statement).first;
  }
  return Query(*this, it->second);
}

void Database::exec(const Lock& lock, const std::string& sql) {
  check(lock);
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message != nullptr ? message : "unknown error";
    sqlite3_free(message);
    throw std::runtime_error("sqlite: " + text);
  }
}

// Counts the rows of the latest INSERT, UPDATE or DELETE on the connection, without cascaded ones.
// Read it under the same hold of the lock as that statement.
std::int64_t Database::changes(const Lock& lock) const {
  check(lock);
  return sqlite3_changes64(db_);
}

void Database::fail(std::string_view what) const {
  throw std::runtime_error("sqlite " + std::string(what) + ": " + sqlite3_errmsg(db_));
}

// IMMEDIATE takes the write lock at the start, so a read followed by a write inside cannot fail
// halfway because another connection wrote in between.
Database::Transaction::Transaction(Database& db, const Lock& lock) : db_(db), lock_(lock) {
  db_.exec(lock_, "BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.exec(lock_, "ROLLBACK");
    } catch (const std::exception&) {
      // Nothing more can be done; the connection rolls back on close.
    }
  }
}

void Database::Transaction::commit() {
  db_.exec(lock_, "COMMIT");
  // Set only after COMMIT went through; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace velaro::relay
