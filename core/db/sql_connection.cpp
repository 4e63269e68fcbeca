/*
 * Owns a database handle, a cache of its prepared statements, and the scope of a transaction. A
 * cached statement leaves the map while it is in use and returns when its handle ends, so such
 * handles must end before the connection does. Transactions keep no flag of their own but ask the
 * engine whether one is still open.
 */
#include "db/sql_connection.h"

#include <sqlite3.h>

#include <new>

#include "base/error.h"

namespace velaro::db {

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

std::string engine_error_text(sqlite3* connection) { return sqlite3_errmsg(connection); }

Connection::Connection(const std::string& path) {
  // c_str() would be read only up to the first NUL, so a different file would be opened.
  if (path.find('\0') != std::string::npos) throw Error("the path holds a NUL character");
  const int status = sqlite3_open_v2(path.c_str(), &connection_, kOpenFlags, nullptr);
  if (connection_ == nullptr) throw std::bad_alloc();
  if (status != SQLITE_OK) {
    // A failed open still yields a handle, which holds the error text: copy it first, then close.
    // The destructor does not run when a constructor throws.
    std::string text = engine_error_text(connection_);
    // The low byte is the primary code: an extended 270 gives 14, SQLITE_CANTOPEN.
    if ((status & 0xff) == SQLITE_CANTOPEN) text += ": " + path;
    sqlite3_close(connection_);
    throw Error(std::move(text));
  }
  sqlite3_extended_result_codes(connection_, 1);
  sqlite3_busy_timeout(connection_, kBusyTimeoutMs);
}

Connection::~Connection() {
  cache_.clear();  // statements first, or the connection would stay open
  sqlite3_close(connection_);
}

void Connection::execute_batch(const char* sql) {
  if (sqlite3_exec(connection_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw Error(engine_error_text(connection_));
}

Statement Connection::prepare(std::string_view sql) { return Statement(connection_, sql); }

Connection::CachedStatement Connection::prepare_cached(std::string_view sql) {
  std::string key(sql);
  const auto found = cache_.find(key);
  if (found == cache_.end()) {
    auto statement = std::make_unique<Statement>(connection_, sql);
    return CachedStatement(*this, std::move(key), std::move(statement));
  }
  // Taking the statement out of the cache keeps two live handles for the same SQL from sharing one
  // cursor; the second prepares its own.
  auto statement = std::move(found->second);
  cache_.erase(found);
  return CachedStatement(*this, std::move(key), std::move(statement));
}

Connection::CachedStatement::~CachedStatement() {
  statement_->reset();
  try {
    // If the SQL is already cached again, nothing is moved and this statement is finalized with
    // the handle.
    connection_.cache_.try_emplace(std::move(sql_), std::move(statement_));
  } catch (...) {
    // Out of memory: the statement is prepared afresh next time.
  }
}

// SQLite switches autocommit off at BEGIN and on again when the transaction ends, also when an
// error made the engine roll back by itself.
bool Connection::in_transaction() const { return sqlite3_get_autocommit(connection_) == 0; }

Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.execute_batch("BEGIN DEFERRED");
}

Transaction::~Transaction() {
  // A failed rollback cannot be reported here; the first error is the one
  // that travels.
  if (connection_.in_transaction()) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() { connection_.execute_batch("COMMIT"); }

}  // namespace velaro::db
