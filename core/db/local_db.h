#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "db/fifo_lock.h"
#include "db/sql_connection.h"

namespace velaro::db {

// The encrypted database of one master identity: one connection behind one
// lock. Its operations (db/operations.h) run one at a time, in the order in
// which they were called: each takes a Turn when it is called and waits for
// it before it touches the connection.
class LocalDb {
 public:
  explicit LocalDb(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}
  LocalDb(const LocalDb&) = delete;
  LocalDb& operator=(const LocalDb&) = delete;

  // The connection, for the length of one turn.
  class Session {
   public:
    ~Session() { db_.lock_.finish(ticket_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    Connection& connection() { return *db_.connection_; }

   private:
    friend class LocalDb;
    Session(LocalDb& db, std::uint64_t ticket) : db_(db), ticket_(ticket) {}
    LocalDb& db_;
    std::uint64_t ticket_;
  };

  // A place in the line of this database's operations. Take it when the
  // operation is called (a dispatcher: before it queues the call); a turn that
  // is never waited for gives its place up when it ends.
  class Turn {
   public:
    explicit Turn(LocalDb& db) : db_(&db), ticket_(db.lock_.take_ticket()) {}
    Turn(Turn&& other) noexcept : db_(std::exchange(other.db_, nullptr)), ticket_(other.ticket_) {}
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (db_ != nullptr) db_->lock_.finish(ticket_);
    }

    // Blocks until every earlier turn is over.
    Session wait() && {
      LocalDb& db = *std::exchange(db_, nullptr);
      db.lock_.wait_for(ticket_);
      return Session(db, ticket_);
    }

   private:
    LocalDb* db_;
    std::uint64_t ticket_;
  };

 private:
  std::unique_ptr<Connection> connection_;
  FifoLock lock_;
};

// Opens or creates the database file at `path` under a key derived from the
// 64-byte master secret, proves the key, sets the connection up and creates
// the tables `state`, `friends` and `groups` when they are missing. Fails with
// "主种子长度不对" before anything is opened, and with
// "本地数据库打不开：密钥不对或文件已损坏" (the engine's error as its cause)
// when the file does not open under the key; the file is then left untouched.
std::unique_ptr<LocalDb> open_db(ByteView secret, const std::string& path);

}  // namespace velaro::db
