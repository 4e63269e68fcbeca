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

// The relay's SQLite file. Every access holds lock(): queries, statements
// and the helpers that run under it take the lock as an argument, checked to
// hold this database's mutex, so that none runs without it. Statements are
// prepared once and cached by their text.
class Database {
 public:
  explicit Database(const std::filesystem::path& file);
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  using Lock = std::unique_lock<std::mutex>;
  Lock lock() { return Lock(mutex_); }

  Query query(const Lock& lock, const std::string& sql);
  void exec(const Lock& lock, const std::string& sql);
  std::int64_t changes(const Lock& lock) const;

  [[noreturn]] void fail(std::string_view what) const;

  // BEGIN IMMEDIATE ... COMMIT, rolled back unless commit() ran.
  class Transaction {
   public:
    Transaction(Database& db, const Lock& lock);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

   private:
    Database& db_;
    const Lock& lock_;
    bool done_ = false;
  };

 private:
  // Refuses a lock that is not a hold on this database's mutex.
  void check(const Lock& lock) const;

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace velaro::relay
