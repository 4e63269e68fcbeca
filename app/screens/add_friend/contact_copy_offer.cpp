/*
 * A coroutine takes the text through three waits: the invite check, the confirm dialog and the
 * start of the copy. It tests the screen pointer after each one, because the page can be destroyed
 * while the coroutine is suspended.
 */
#include "screens/add_friend/contact_copy_offer.h"

#include "invites/contact_copy_code.h"
#include "l10n/localisation.h"
#include "models/account_name.h"
#include "network/error_text.h"
#include "ui/feedback.h"

namespace velaro::app {

QCoro::Task<bool> handleContactCopyCode(AppState& state, UiHost& ui, QPointer<QObject> screen, AccountPtr account,
                                        QString text, std::function<void()> openProgress) {
  const std::optional<invites::InviteLink> link = invites::parseContactCopyCode(text);
  if (!link) co_return false;
  QCoro::Task<std::optional<QString>> verifying = withProgress(ui, state.verifyInvite(*link));
  const std::optional<QString> verified = co_await std::move(verifying);
  if (!screen) co_return true;
  // The name shown in the question and passed on to startContactCopy: the verified username, else
  // the link's own u, else an empty string.
  const QString source = verified.value_or(link->u.value_or(QString()));
  const QString target = models::accountName(*account);
  const ConfirmRequest question{
      .title = t(QStringLiteral("复制联系人")),
      .content = t(QStringLiteral("把「{p0}」的联系人复制到当前账号「{p1}」？\n会给对方的每个联系人发好友申请，对方同意后成为"
                                  "好友。只复制联系人，不带聊天记录和群。"),
                   {{QStringLiteral("p0"), source}, {QStringLiteral("p1"), target}}),
      .confirmLabel = t(QStringLiteral("复制")),
  };
  const std::optional<bool> answer = co_await showConfirmDialog(ui, question);
  // Only true goes on; an answer of none counts as a refusal.
  if (answer != true || !screen) co_return true;
  // The exception is kept for later so that one screen test covers success and failure alike.
  std::exception_ptr failure;
  try {
    QCoro::Task<void> starting = withProgress(ui, state.startContactCopy(account, *link, source));
    co_await std::move(starting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!screen) co_return true;
  if (failure) {
    showSnack(ui, t(QStringLiteral("复制失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
  } else {
    openProgress();
  }
  co_return true;
}

}  // namespace velaro::app
