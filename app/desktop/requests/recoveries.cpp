/*
 * Runs one or all recovery confirmations through a shared wrapper that reports failure. Each entry
 * point makes a guard for the page, starts the work and awaits it in toldIfFailed, which swallows
 * the exception and shows it only if the page remains.
 */
#include "desktop/requests/recoveries.h"

#include "desktop/page_guard.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// Drops the returned friend, giving the Task<void> that toldIfFailed takes.
QCoro::Task<void> acceptOne(AppState& state, AccountPtr account, models::FriendRequest request) {
  QCoro::Task<FriendPtr> accepting = state.acceptRequest(std::move(account), std::move(request));
  co_await std::move(accepting);
}

QCoro::Task<void> toldIfFailed(UiHost& ui, PageGuard guard, QCoro::Task<void> action) {
  std::exception_ptr failure;
  try {
    co_await std::move(action);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || guard.gone()) co_return;
  showSnack(ui, t(QStringLiteral("确认失败，请稍后重试：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
}

}  // namespace

QCoro::Task<void> acceptRecovery(AppState& state, UiHost& ui, AccountPtr account, models::FriendRequest request,
                                 const QObject* page) {
  // Made before the work begins: page is a raw pointer and may be gone when the wait ends.
  const PageGuard guard(page);
  QCoro::Task<void> accepting = acceptOne(state, std::move(account), std::move(request));
  co_await toldIfFailed(ui, guard, std::move(accepting));
}

QCoro::Task<void> acceptAllRecoveries(AppState& state, UiHost& ui, AccountPtr account, const QObject* page) {
  const PageGuard guard(page);
  QCoro::Task<void> accepting = state.acceptAllRecoveries(std::move(account));
  co_await toldIfFailed(ui, guard, std::move(accepting));
}

}  // namespace velaro::app
