#pragma once

#include <qcoro/qcorotask.h>

#include "moves/account_move.h"
#include "state/app_state.h"

namespace velaro::app {

// The steps of a device move as the move pages drive them; the state's in
// the app, scripted in the pages' tests.
class AccountMoves {
 public:
  virtual ~AccountMoves() = default;
  virtual QCoro::Task<MoveTicket> startMove(MasterPtr identity) = 0;
  // False or a failure: not yet.
  virtual QCoro::Task<bool> checkMoved(MoveTicket ticket) = 0;
  // Deletes the uploaded file; never fails.
  virtual QCoro::Task<void> endMove(MoveTicket ticket) = 0;
  // The opened export; AccountExportException in the user's words.
  virtual QCoro::Task<models::Json> openMoveCode(MasterPtr identity, QString code) = 0;
  virtual QCoro::Task<AccountImportResult> importAccounts(MasterPtr identity, models::Json document) = 0;
  // Never fails.
  virtual QCoro::Task<void> clearMoveFile(MasterPtr identity, QString code, models::Json document) = 0;
};

class StateAccountMoves final : public AccountMoves {
 public:
  explicit StateAccountMoves(AppState& state) : state_(state) {}
  QCoro::Task<MoveTicket> startMove(MasterPtr identity) override;
  QCoro::Task<bool> checkMoved(MoveTicket ticket) override;
  QCoro::Task<void> endMove(MoveTicket ticket) override;
  QCoro::Task<models::Json> openMoveCode(MasterPtr identity, QString code) override;
  QCoro::Task<AccountImportResult> importAccounts(MasterPtr identity, models::Json document) override;
  QCoro::Task<void> clearMoveFile(MasterPtr identity, QString code, models::Json document) override;

 private:
  AppState& state_;
};

}  // namespace velaro::app
