/*
 * Takes a move code from the clipboard, the scanner or the field and runs its import. Pasted and
 * scanned text both go through take(), which closes any scanner and fills the field before run();
 * busy_ spans the whole import and turns further attempts away.
 */
#include "screens/account/move_in_model.h"

#include "runtime/detached.h"
#include "screens/account/run_move_in.h"

namespace velaro::app {

MoveInModel::MoveInModel(AccountMoves& moves, UiHost& ui, Clipboard& clipboard, std::function<void()> leave,
                         MasterPtr identity, std::unique_ptr<QrScanSession> scanner, QObject* parent)
    : QObject(parent),
      moves_(moves),
      ui_(ui),
      clipboard_(clipboard),
      leave_(std::move(leave)),
      identity_(std::move(identity)),
      scanner_(scanner.release()) {
  if (!scanner_) return;
  // release() gave up the unique_ptr's ownership; as the parent, this model now deletes the
  // scanner.
  scanner_->setParent(this);
  connect(scanner_, &QrScanSession::detected, this, &MoveInModel::take);
}

void MoveInModel::setCode(const QString& code) {
  if (code == code_) return;
  code_ = code;
  emit changed();
}

void MoveInModel::paste() {
  take(clipboard_.text());
}

void MoveInModel::take(const QString& text) {
  const QString code = text.trimmed();
  if (busy_ || code.isEmpty()) return;
  if (scanner_) scanner_->close();
  setCode(code);
  run();
}

void MoveInModel::run() {
  if (busy_ || code_.trimmed().isEmpty()) return;
  startDetached(runTask(), QStringLiteral("move accounts in"));
}

QCoro::Task<void> MoveInModel::runTask() {
  // A local copy, so edits to the field during the import don't change what is imported.
  const QString code = code_.trimmed();
  if (busy_ || code.isEmpty()) co_return;
  QPointer<MoveInModel> self(this);
  // Set before the first await, so a second run() returns early.
  busy_ = true;
  emit changed();
  QCoro::Task<bool> importing = runMoveIn(ui_, moves_, identity_, code, self.data());
  const bool imported = co_await std::move(importing);
  if (!self) co_return;
  busy_ = false;
  emit changed();
  // Comes last, since leaving may destroy this model.
  if (imported && leave_) leave_();
}

}  // namespace velaro::app

#include "moc_move_in_model.cpp"
