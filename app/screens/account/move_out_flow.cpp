/*
 * Runs one move at a time as a small state machine: start() obtains a ticket and goes from
 * preparing to waiting or failed, tick() turns waiting into expired, and check() turns it into
 * done. Both timers belong to the waiting phase. Each way out of it stops the timers first and
 * then calls end(), which gives up the ticket; regenerate() does the same before start() runs
 * again.
 */
#include "screens/account/move_out_flow.h"

#include <QPointer>
#include <algorithm>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "screens/account/account_failures.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// What the failed phase names: the network wording for a connection
// failure, an export refusal in its own words, else the failure's text.
QString startFailureText(const std::exception_ptr& failure) {
  if (isConnectionError(failure)) return t(QStringLiteral("请先连接网络"));
  try {
    // An exception_ptr can't be inspected directly, so it is rethrown to choose the text by type.
    std::rethrow_exception(failure);
  } catch (const AccountExportException& refusal) {
    return refusal.message();
  } catch (...) {
    return errorText(failure);
  }
}

}  // namespace

MoveOutFlow::MoveOutFlow(AccountMoves& moves, Clock& clock, UiHost& ui, Clipboard& clipboard, MasterPtr identity,
                         std::function<void()> leave, QObject* parent)
    : QObject(parent),
      moves_(moves),
      clock_(clock),
      ui_(ui),
      clipboard_(clipboard),
      identity_(std::move(identity)),
      leave_(std::move(leave)) {
  startDetached(start(), QStringLiteral("prepare the move"));
}

MoveOutFlow::~MoveOutFlow() {
  // The timer callbacks capture this, so they are cancelled before the members go.
  stopTimers();
  end();
}

QString MoveOutFlow::phaseName() const {
  switch (phase_) {
    case Phase::preparing:
      return QStringLiteral("preparing");
    case Phase::waiting:
      return QStringLiteral("waiting");
    case Phase::done:
      return QStringLiteral("done");
    case Phase::expired:
      return QStringLiteral("expired");
    case Phase::failed:
      return QStringLiteral("failed");
  }
  return {};
}

QString MoveOutFlow::caption() const {
  switch (phase_) {
    case Phase::waiting:
      return t(QStringLiteral("{p0} 后失效"), {{QStringLiteral("p0"), remaining()}});
    case Phase::expired:
      return t(QStringLiteral("二维码已失效"));
    default:
      return t(QStringLiteral("正在准备迁移数据…"));
  }
}

QString MoveOutFlow::failureText() const {
  return t(QStringLiteral("准备失败：{p0}"), {{QStringLiteral("p0"), error_}});
}

QString MoveOutFlow::remaining() const {
  const qint64 leftMs = std::max<qint64>(0, expiryMs_ - clock_.nowMs());
  // Adding 999 rounds up: 59,001 ms gives 60 s and shows 1:00, 1 ms shows 0:01, and 0 stays 0:00.
  const qint64 seconds = (leftMs + 999) / 1000;
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void MoveOutFlow::setPhase(Phase phase) {
  phase_ = phase;
  emit changed();
}

QCoro::Task<void> MoveOutFlow::start() {
  QPointer<MoveOutFlow> self(this);
  // Taken before the await: if the flow is gone when the ticket arrives, moves_ can't be read, yet
  // the ticket still has to be ended.
  AccountMoves& moves = moves_;
  setPhase(Phase::preparing);
  std::optional<MoveTicket> ticket;
  std::exception_ptr failure;
  try {
    QCoro::Task<MoveTicket> starting = moves.startMove(identity_);
    ticket = co_await std::move(starting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) {
    // The page went while the file was uploaded: nobody can use it.
    if (ticket) startDetached(moves.endMove(*ticket), QStringLiteral("end the move"));
    co_return;
  }
  if (failure) {
    error_ = startFailureText(failure);
    setPhase(Phase::failed);
    co_return;
  }
  code_ = ticket->code;
  // expiresAt is in seconds, the clock in milliseconds. The earlier limit wins: a ticket with 10
  // minutes left is shown for 300,000 ms, one with 2 minutes left for 120,000 ms.
  expiryMs_ = std::min<qint64>(ticket->expiresAt * 1000, clock_.nowMs() + kShownMs);
  ticket_ = std::move(ticket);
  checkTimer_ = clock_.startRepeating(kCheckMs, [this] {
    // checking_ keeps checks from overlapping: one that takes 7 s makes the timer skip the rounds
    // 3 s and 6 s after it began.
    if (ticket_ && !checking_) startDetached(check(), QStringLiteral("check the move"));
  });
  tickTimer_ = clock_.startRepeating(kTickMs, [this] { tick(); });
  setPhase(Phase::waiting);
}

void MoveOutFlow::tick() {
  if (phase_ != Phase::waiting) return;
  if (clock_.nowMs() < expiryMs_) {
    emit changed();
    return;
  }
  stopTimers();
  end();
  setPhase(Phase::expired);
}

QCoro::Task<void> MoveOutFlow::check() {
  QPointer<MoveOutFlow> self(this);
  checking_ = true;
  bool moved = false;
  try {
    QCoro::Task<bool> checking = moves_.checkMoved(*ticket_);
    moved = co_await std::move(checking);
  } catch (...) {
    // The next check follows.
    moved = false;
  }
  if (!self) co_return;
  checking_ = false;
  // tick() may have expired the move during the await; that already ended the ticket, so the late
  // answer is dropped.
  if (!moved || phase_ != Phase::waiting) co_return;
  stopTimers();
  end();
  setPhase(Phase::done);
}

void MoveOutFlow::stopTimers() {
  checkTimer_.cancel();
  tickTimer_.cancel();
}

void MoveOutFlow::end() {
  if (!ticket_) return;
  // Dropped first, so each ticket's file is deleted once.
  MoveTicket ending = std::move(*ticket_);
  // Moving the value out leaves the optional engaged, so it takes reset() for the ticket to count
  // as gone.
  ticket_.reset();
  startDetached(moves_.endMove(std::move(ending)), QStringLiteral("end the move"));
}

void MoveOutFlow::regenerate() {
  // A start() is still running in this phase; a second one would compete for the same ticket_ and
  // timers.
  if (phase_ == Phase::preparing) return;
  stopTimers();
  end();
  startDetached(start(), QStringLiteral("prepare the move"));
}

void MoveOutFlow::copyCode() {
  clipboard_.setText(code());
  showSnack(ui_, QStringLiteral("已复制"));
}

void MoveOutFlow::finish() {
  if (phase_ == Phase::done && leave_) leave_();
}

}  // namespace velaro::app

#include "moc_move_out_flow.cpp"
