/*
 * Deletes an identity in one coroutine: two questions in turn, then the state's deletion behind
 * the progress display. An answer other than yes ends it with false, and so does a page that has
 * gone by the time an answer arrives. Once the deletion has started, the page no longer decides
 * whether it goes on, only whether the offline message is shown.
 */
#include "screens/account/identity_deletion.h"

#include "l10n/localisation.h"
#include "screens/account/account_failures.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

ConfirmRequest firstQuestion(const models::MasterAccount& identity) {
  QString content = t(QStringLiteral("这个身份下的所有账号、好友和聊天记录都会从本机删除，无法恢复。"));
  QStringList names;
  // Closed accounts too: their data goes as well.
  for (const AccountPtr& account : identity.subs) names.append(account->username());
  // An identity without accounts gets no heading over an empty list.
  if (!names.isEmpty()) {
    content += QStringLiteral("\n\n") + t(QStringLiteral("受影响的账号：")) + QLatin1Char('\n') +
               names.join(QLatin1Char('\n'));
  }
  return {.title = t(QStringLiteral("清空身份数据？")),
          .content = content,
          .confirmLabel = t(QStringLiteral("清空")),
          .destructive = true,
          .icon = QStringLiteral("warning")};
}

ConfirmRequest secondQuestion() {
  return {.title = t(QStringLiteral("确定清空身份数据？")),
          .content = t(QStringLiteral("删除后，即使再导入这组助记词，以前的好友和聊天记录也找不回来。")) +
                     QStringLiteral("\n\n") + t(QStringLiteral("此操作不可恢复")),
          .confirmLabel = t(QStringLiteral("永久清空")),
          .destructive = true,
          .icon = QStringLiteral("warning")};
}

}  // namespace

QCoro::Task<bool> deleteIdentity(UiHost& ui, AppState& state, MasterPtr identity, QPointer<QObject> page) {
  ConfirmRequest first = firstQuestion(*identity);
  QCoro::Task<std::optional<bool>> askingFirst = showConfirmDialog(ui, std::move(first));
  const std::optional<bool> sure = co_await std::move(askingFirst);
  // An empty optional and one holding false both differ from true, so a dialog closed without an
  // answer counts as no.
  if (sure != true || !page) co_return false;
  ConfirmRequest second = secondQuestion();
  QCoro::Task<std::optional<bool>> askingSecond = showConfirmDialog(ui, std::move(second));
  const std::optional<bool> reallySure = co_await std::move(askingSecond);
  if (reallySure != true || !page) co_return false;
  QCoro::Task<void> deleting = state.deleteMasterOnline(identity);
  QCoro::Task<void> behindProgress = withProgress(ui, std::move(deleting));
  // The failure comes back as a value, so it can be sorted below: none means deleted, offline
  // becomes a message and false, and the rest is thrown again.
  const std::exception_ptr failure = (co_await outcomeOf(std::move(behindProgress))).failure;
  if (!failure) co_return true;
  const std::optional<QString> offline = offlineMessage(failure);
  // Rethrown whether or not the page still lives, so the caller must be ready for it.
  if (!offline) std::rethrow_exception(failure);
  if (page) showSnack(ui, *offline);
  co_return false;
}

}  // namespace velaro::app
