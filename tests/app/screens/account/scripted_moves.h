/*
 * Answers the steps of a device move from public fields that a test sets beforehand, and records
 * the calls in counters and lists that it reads afterwards. A call is recorded before its scripted
 * failure is thrown, so failed attempts count too. Starts are numbered from 1, and the number goes
 * into both code and transfer id, so T2 among the ended moves belongs to the second start. Nothing
 * resets itself, so a test with several cases clears what it compares.
 */
#pragma once

#include <QStringList>

#include "runtime/clock.h"
#include "runtime/errors.h"
#include "screens/account/account_moves.h"

namespace velaro::app::testing {

// Move steps that answer from the test's script, each start after
// startDelayMs of virtual time.
class ScriptedMoves final : public AccountMoves {
 public:
  explicit ScriptedMoves(Clock& clock) : clock_(clock) {}

  QCoro::Task<MoveTicket> startMove(MasterPtr) override {
    const int n = ++starts;
    if (startDelayMs > 0) co_await clock_.sleep(startDelayMs);
    // Looked at after the delay, so a failure set while the start is sleeping still takes effect.
    if (startFailure) std::rethrow_exception(startFailure);
    MoveTicket ticket;
    ticket.code = QStringLiteral("ZVQ-MOVE-2:https://relay.test/t/%1").arg(n);
    ticket.transferId = QStringLiteral("T%1").arg(n);
    // Counted from the end of the delay, so a slow start does not shorten the ticket.
    ticket.expiresAt = clock_.nowSeconds() + ticketLifetimeSeconds;
    co_return ticket;
  }
  QCoro::Task<bool> checkMoved(MoveTicket) override {
    ++checks;
    if (checkFails) throw StateError(QStringLiteral("offline"));
    co_return moved;
  }
  QCoro::Task<void> endMove(MoveTicket ticket) override {
    ended.append(ticket.transferId);
    co_return;
  }
  QCoro::Task<models::Json> openMoveCode(MasterPtr, QString code) override {
    opened.append(code);
    if (openFailure) std::rethrow_exception(openFailure);
    co_return models::Json(document);
  }
  QCoro::Task<AccountImportResult> importAccounts(MasterPtr, models::Json) override {
    ++imports;
    if (importFailure) std::rethrow_exception(importFailure);
    co_return result;
  }
  QCoro::Task<void> clearMoveFile(MasterPtr, QString code, models::Json sent) override {
    cleared.append(code);
    clearedDocument = sent;
    co_return;
  }

  qint64 startDelayMs = 0;
  std::int64_t ticketLifetimeSeconds = 600;
  std::exception_ptr startFailure;
  bool checkFails = false;
  bool moved = false;
  std::exception_ptr openFailure;
  std::exception_ptr importFailure;
  models::Json document;
  AccountImportResult result;
  int starts = 0;
  int checks = 0;
  int imports = 0;
  QStringList ended;
  QStringList opened;
  QStringList cleared;
  models::Json clearedDocument;

 private:
  Clock& clock_;
};

}  // namespace velaro::app::testing
