/*
 * Shows a dialog, suspends until it closes and then runs the app state command its result calls
 * for; accept goes straight to the command. The outcome is told by a snack or by opening the
 * friend's chat. Where a page can be passed, a PageGuard made before the first suspension is asked
 * later, so that nothing pops up for a page that has gone. Accounts travel as shared pointers by
 * value, which keeps them alive across the suspensions.
 */
#include "screens/cards/window_card_dialogs.h"

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "screens/cards/card_dialog_model.h"
#include "screens/cards/reapply_dialog_model.h"
#include "screens/cards/request_dialog_model.h"
#include "screens/chat/chat_page_hooks.h"
#include "ui/feedback.h"

namespace velaro::app {

namespace {

QString failedText(const QString& key, const QString& reason) {
  return t(key, {{QStringLiteral("p0"), reason}});
}

}  // namespace

QCoro::Task<void> WindowCardDialogs::showCard(AccountPtr account, CardInfo card, bool referable) {
  CardPage page = cardPage(*account, card, referable, now());
  // Action, link and contact are copied out first because the page is moved into the dialog model
  // below.
  const CardAction action = page.action;
  const std::optional<invites::InviteLink> link = page.status.link;
  const FriendPtr contact = page.status.contact;
  auto* dialog = new CardDialogModel(std::move(page), &ui_);
  // onPhone_ is empty by default, and calling an empty std::function throws.
  if (onPhone_ && onPhone_()) dialog->showAsSheet();
  const std::optional<QVariant> result = co_await ui_.show(dialog);
  if (!result) co_return;
  // The result only tells that the button was used; what it does was fixed in the page before the
  // dialog opened.
  if (action == CardAction::add && link) {
    openAdd_(account, *link);
  } else if (action == CardAction::request) {
    co_await requestReferred(account, card);
  } else if (action == CardAction::openFriend && contact) {
    chatPageHooks().showChatPage(account, contact, {});
  }
}

QCoro::Task<void> WindowCardDialogs::requestReferred(AccountPtr account, CardInfo card) {
  const std::optional<QString> greeting =
      co_await promptText(ui_, t(QStringLiteral("加为好友")), t(QStringLiteral("打个招呼（可选）")));
  // The greeting is optional, so an empty one is still sent; only the lack of any value stops
  // here.
  if (!greeting) co_return;
  QCoro::Task<bool> sending = state_.requestReferred(account, card, greeting->trimmed());
  const bool sent = co_await std::move(sending);
  if (sent) {
    showSnack(ui_, t(QStringLiteral("已发送好友请求，等待对方同意")));
  } else {
    showSnack(ui_, failedText(QStringLiteral("申请失败：{p0}"), state_.lastError().value_or(QString())));
  }
}

QCoro::Task<void> WindowCardDialogs::showRequest(AccountPtr account, models::FriendRequest request,
                                                  const QObject* page, UserReporter* reports) {
  const PageGuard guard(page);
  auto* dialog = new RequestDialogModel(request, now(), &ui_);
  if (onPhone_ && onPhone_()) dialog->showAsSheet();
  const std::optional<QVariant> result = co_await ui_.show(dialog);
  if (!result) co_return;
  const QString answer = result->toString();
  const QString name = request.username.isEmpty() ? t(QStringLiteral("未知用户")) : request.username;
  // Declining and blocking go ahead even when the page has gone, since the person has already
  // answered. Reporting needs the page itself, so it asks the guard first.
  if (answer == u"decline") {
    state_.declineRequest(account, request);
  } else if (answer == u"block") {
    state_.block(account, request.sid, name);
    showSnack(ui_, t(QStringLiteral("已拒绝并加入黑名单")));
  } else if (answer == u"report") {
    if (!reports || guard.gone()) co_return;
    QCoro::Task<bool> reporting = reports->reportUser(page, account, name, request.sid, QString());
    co_await std::move(reporting);
  } else {
    // Whatever is not one of the answers above counts as accepting.
    co_await acceptFrom(account, request, guard);
  }
}

QCoro::Task<void> WindowCardDialogs::accept(AccountPtr account, models::FriendRequest request,
                                             const QObject* page) {
  const PageGuard guard(page);
  co_await acceptFrom(std::move(account), std::move(request), guard);
}

QCoro::Task<void> WindowCardDialogs::acceptFrom(AccountPtr account, models::FriendRequest request,
                                                 PageGuard guard) {
  std::exception_ptr failure;
  FriendPtr contact;
  try {
    QCoro::Task<FriendPtr> accepting = state_.acceptRequest(account, request);
    contact = co_await std::move(accepting);
  } catch (...) {
    // The failure is kept rather than shown here, so that the guard is asked once for both
    // outcomes.
    failure = std::current_exception();
  }
  if (guard.gone()) co_return;
  if (failure) {
    showSnack(ui_, failedText(QStringLiteral("接受失败，请稍后重试：{p0}"), errorText(failure)));
  } else if (contact) {
    chatPageHooks().showChatPage(account, contact, {});
  }
}

QCoro::Task<void> WindowCardDialogs::reapply(AccountPtr account, FriendPtr contact, const QObject* page) {
  const PageGuard guard(page);
  auto* dialog = new ReapplyDialogModel(*account, *contact, now(), &ui_);
  if (onPhone_ && onPhone_()) dialog->showAsSheet();
  const std::optional<QVariant> result = co_await ui_.show(dialog);
  // A page that has gone by now stops the request before it is sent; after the send it only
  // silences the message.
  if (!result || guard.gone()) co_return;
  QCoro::Task<bool> sending = state_.reapply(account, contact, result->toString());
  const bool sent = co_await std::move(sending);
  if (guard.gone()) co_return;
  const QString name = contact->displayName(t(QStringLiteral("未知用户")));
  if (sent) {
    showSnack(ui_, t(QStringLiteral("已向 {p0} 重新发送好友申请"), {{QStringLiteral("p0"), name}}));
  } else {
    showSnack(ui_, failedText(QStringLiteral("申请失败：{p0}"), state_.lastError().value_or(QString())));
  }
}

}  // namespace velaro::app
