#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velaro::relay {

class Database;

// One use of a prepared statement: bind, step, read columns. It resets the
// statement and clears its bindings when it goes out of scope. Parameters are
// numbered from 1, columns from 0.
class Query {
 public:
  Query(Database& db, sqlite3_stmt* statement);
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query();

  Query& bind(int index, std::int64_t value);
  Query& bind(int index, std::string_view value);
  Query& bind(int index, ByteView value);
  Query& bind_null(int index);

  // True while a row is available.
  bool step();
  // Runs a statement that yields no rows.
  void run();

  std::int64_t integer(int column) const;
  std::string text(int column) const;
  Bytes blob(int column) const;
  bool is_null(int column) const;

 private:
  Database& db_;
  sqlite3_stmt* statement_;
};

// The relay's SQLite file. Every access holds lock(); statements are
// prepared once and cached by their text.
class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }

  Query query(const std::string& sql);
  void exec(const std::string& sql);
  std::int64_t changes() const;

  [[noreturn]] void fail(std::string_view what) const;

  // BEGIN IMMEDIATE ... COMMIT, rolled back unless commit() ran.
  class Transaction {
   public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

   private:
    Database& db_;
    bool done_ = false;
  };

 private:
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace velaro::relay
