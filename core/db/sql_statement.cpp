/*
 * Wraps one prepared statement from compiling to finalizing and turns engine failures into
 * exceptions with the engine's text. The usual order is to bind, step, read columns while step()
 * returns true, then reset before binding again. Columns are read strictly: a value of another
 * type is an error and is not converted. The connection must outlive the statement.
 */
#include "db/sql_statement.h"

#include <sqlite3.h>

#include "base/error.h"
#include "db/sql_connection.h"
#include "encoding/utf8.h"

namespace velaro::db {

namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "an integer";
    case SQLITE_FLOAT:
      return "a real";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "a blob";
    default:
      return "null";
  }
}

// SQLite binds a null pointer as NULL, whatever the length; empty values need
// a real address.
const char kEmpty[1] = {};

}  // namespace

Statement::Statement(sqlite3* connection, std::string_view sql) : connection_(connection) {
  // The length is passed because a view need not end in NUL. Only the first statement in the text
  // is compiled.
  if (sqlite3_prepare_v2(connection_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
      SQLITE_OK)
    throw Error(engine_error_text(connection_));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::bind_text(int index, std::string_view text) {
  const char* data = text.empty() ? kEmpty : text.data();
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may go away before the
  // statement runs.
  if (sqlite3_bind_text64(statement_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
    throw Error(engine_error_text(connection_));
}

void Statement::bind_blob(int index, ByteView bytes) {
  const void* data = bytes.empty() ? static_cast<const void*>(kEmpty) : bytes.data();
  if (sqlite3_bind_blob64(statement_, index, data, bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
    throw Error(engine_error_text(connection_));
}

bool Statement::step() {
  switch (sqlite3_step(statement_)) {
    case SQLITE_ROW:
      return true;
    case SQLITE_DONE:
      return false;
    default:
      throw Error(engine_error_text(connection_));
  }
}

void Statement::run() {
  while (step()) {
  }
}

void Statement::reset() {
  // The result is ignored because it only repeats the failure that step() has already thrown.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::string Statement::column_text(int column) const {
  // The type is read before the value, since fetching the value as text could convert it.
  const int type = sqlite3_column_type(statement_, column);
  if (type != SQLITE_TEXT)
    throw Error("column " + std::to_string(column) + " holds " + type_name(type) + ", not text");
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // Built with an explicit size, so that text with a NUL inside is not cut short.
  std::string text(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  if (!is_valid_utf8(text)) throw Error("column " + std::to_string(column) + " is not valid UTF-8");
  return text;
}

Bytes Statement::column_blob(int column) const {
  const int type = sqlite3_column_type(statement_, column);
  if (type != SQLITE_BLOB)
    throw Error("column " + std::to_string(column) + " holds " + type_name(type) + ", not a blob");
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
  // SQLite returns a null pointer for an empty blob, so the pointer is left unused then. A NULL
  // column never gets here; the type check rejects it.
  return size == 0 ? Bytes{} : Bytes(data, data + size);
}

}  // namespace velaro::db
