#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"

typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

namespace velaro::db {

// One prepared statement of a connection. Engine failures are thrown as
// Error with the engine's own text.
class Statement {
 public:
  Statement(sqlite3* connection, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1.
  void bind_text(int index, std::string_view text);
  void bind_blob(int index, ByteView bytes);

  // True while a row is available, false once the statement is done.
  bool step();
  // Steps to the end, for statements that yield no rows of interest.
  void run();
  // Ready for the next use: rewound and without bindings.
  void reset();

  // Columns count from 0. A text column must hold text that is valid UTF-8,
  // a blob column a blob.
  std::string column_text(int column) const;
  Bytes column_blob(int column) const;

 private:
  sqlite3* connection_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace velaro::db
