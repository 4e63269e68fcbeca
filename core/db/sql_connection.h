#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "db/sql_statement.h"

namespace velaro::db {

// The engine's description of the connection's last failure.
std::string engine_error_text(sqlite3* connection);

// One SQLCipher connection, read-write, created when missing, URI names
// accepted, without the engine's own mutex: its owner serialises every use.
class Connection {
 public:
  // Fails with the engine's text; "…: {path}" when the file cannot be opened.
  explicit Connection(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one or more statements given as text.
  void execute_batch(const char* sql);

  Statement prepare(std::string_view sql);

  // A statement from the connection's cache, prepared on first use. It goes
  // back into the cache, rewound and unbound, when the handle ends.
  class CachedStatement {
   public:
    CachedStatement(Connection& connection, std::string sql, std::unique_ptr<Statement> statement)
        : connection_(connection), sql_(std::move(sql)), statement_(std::move(statement)) {}
    ~CachedStatement();
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    Statement* operator->() const { return statement_.get(); }
    Statement& operator*() const { return *statement_; }

   private:
    Connection& connection_;
    std::string sql_;
    std::unique_ptr<Statement> statement_;
  };
  CachedStatement prepare_cached(std::string_view sql);

  // Whether an explicit transaction is open.
  bool in_transaction() const;

  sqlite3* handle() const { return connection_; }

 private:
  sqlite3* connection_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

// BEGIN DEFERRED on construction. Unless commit() succeeded, the destructor
// rolls back whatever is still open, whether a step failed, threw, or the
// commit itself failed.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Connection& connection_;
};

}  // namespace velaro::db
