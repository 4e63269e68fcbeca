/*
 * Carries out the actions on a moment as coroutines that take the account and the moment by value,
 * so they stay valid across each wait. Those that ask first stop when the answer is not a plain
 * yes or when context has gone in the meantime. The menu leads into the same removal as a direct
 * call, and a successful removal closes the moment's page by its key.
 */
#include "screens/moments/moment_actions.h"

#include "forwarding/forward_hooks.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "screens/chat/chat_page_hooks.h"
#include "services/moments/moment_presentation.h"
#include "services/moments/moment_service.h"
#include "ui/feedback.h"

namespace velaro::app {

QStringList momentPaneKey(const models::Moment& moment) { return {QStringLiteral("moment"), moment.id}; }

void closeMomentPage(HomeModel& home, const QStringList& key) {
  // Both places are compared with the key first, so a page the user has moved on to stays open.
  if (home.paneKey().parts == key) home.close();
  MobilePageStack& pages = mobilePages();
  // The empty check has to come first, as last() needs at least one element.
  if (!pages.keys().isEmpty() && pages.keys().last() == key) pages.pop();
}

QCoro::Task<void> openMomentMedia(AppState& state, MediaViewerHost* viewer, QPointer<QObject> context,
                                  AccountPtr account, models::Moment moment, int index) {
  const QList<models::Message> messages = moments::momentMessages(moment);
  // The index counts the moment's media messages, so a moment without media ends here for any
  // index.
  if (!viewer || index < 0 || index >= messages.size()) co_return;
  const QString sender = moments::momentPersonName(*account, moment.author);
  QList<ViewerEntry> entries;
  for (const models::Message& message : messages) entries.append({message, sender});
  ViewerActions actions;
  actions.forward = [context, account](models::Message message) -> QCoro::Task<void> {
    // The viewer may call this long after it opened, so context is tested at the time of the call,
    // as is whether a forward hook is set.
    if (context && forwardHooks().open) forwardHooks().open(context, account, std::move(message));
    co_return;
  };
  QCoro::Task<void> showing =
      showMediaViewer(viewer, state, account, std::move(entries), messages[index].id(), std::move(actions));
  co_await std::move(showing);
}

QCoro::Task<void> removeMomentAsked(AppState& state, UiHost& ui, HomeModel& home, QPointer<QObject> context,
                                    AccountPtr account, models::Moment moment) {
  ConfirmRequest question{t(QStringLiteral("删除这条朋友圈？")),
                          moment.outgoing ? t(QStringLiteral("能看到这条的好友那里也会一起删除"))
                                          : t(QStringLiteral("只删除本机的记录，对方那边不受影响")),
                          t(QStringLiteral("删除")),
                          true,
                          {}};
  const std::optional<bool> confirmed = co_await showConfirmDialog(ui, std::move(question));
  // Covers three cases: no answer at all, a refusal, and a yes given after the starting view was
  // destroyed.
  if (confirmed != true || !context) co_return;
  try {
    // An own moment is removed behind a progress display; someone else's is hidden without one.
    if (moment.outgoing) {
      QCoro::Task<void> removing = withProgress(ui, state.moments().remove(account, moment));
      co_await std::move(removing);
    } else {
      QCoro::Task<void> hiding = state.moments().hide(account, moment);
      co_await std::move(hiding);
    }
  } catch (...) {
    showSnack(ui, t(QStringLiteral("删除失败：{p0}"),
                    {{QStringLiteral("p0"), errorText(std::current_exception())}}));
    co_return;
  }
  // Reached only on success; a failed removal has returned above and leaves the page open.
  closeMomentPage(home, momentPaneKey(moment));
}

QCoro::Task<void> momentMenu(AppState& state, UiHost& ui, HomeModel& home, UserReporter& reports,
                             QPointer<QObject> context, AccountPtr account, models::Moment moment, QPointF at) {
  QList<MenuEntry> entries;
  if (!moment.outgoing) entries.append({.label = t(QStringLiteral("举报")), .icon = QStringLiteral("warning")});
  entries.append({.label = t(QStringLiteral("删除")), .icon = QStringLiteral("delete"), .destructive = true});
  const std::optional<int> chosen = co_await ui.menu(at, std::move(entries));
  if (!chosen || !context) co_return;
  // The position of an entry depends on the moment. For someone else's, 0 is the report and 1 the
  // deletion; for an own one, 0 is already the deletion. Hence both conditions, and a new entry in
  // front would shift these numbers.
  if (!moment.outgoing && *chosen == 0) {
    QCoro::Task<bool> reporting =
        reports.reportUser(context.data(), account, moments::momentPersonName(*account, moment.author),
                           moment.author, moments::momentReportMessage(moment));
    co_await std::move(reporting);
    co_return;
  }
  QCoro::Task<void> removing = removeMomentAsked(state, ui, home, context, account, std::move(moment));
  co_await std::move(removing);
}

QCoro::Task<void> toggleMomentLike(AppState& state, UiHost& ui, QPointer<QObject> context, AccountPtr account,
                                   models::Moment moment) {
  // Once this returns true, endMomentLike below has to run, or the moment stays marked as busy.
  // Don't return early in between.
  if (!moments::beginMomentLike(*account, moment)) co_return;
  const models::MomentLike* mine = moment.likes.find(account->sid());
  // No entry for this account and an entry that is switched off both count as not liked. So a
  // first tap sends true, and a tap on an active like sends false.
  const bool liked = mine && mine->on;
  try {
    QCoro::Task<void> liking = state.moments().like(account, moment, !liked);
    co_await std::move(liking);
  } catch (...) {
    // Only the message depends on the view; the exception is swallowed even without it, so the
    // mark is still cleared afterwards.
    if (context)
      showSnack(ui, t(QStringLiteral("发送失败：{p0}"),
                      {{QStringLiteral("p0"), errorText(std::current_exception())}}));
  }
  moments::endMomentLike(*account, moment);
}

QCoro::Task<void> deleteMomentComment(AppState& state, UiHost& ui, QPointer<QObject> context,
                                      AccountPtr account, models::Moment moment,
                                      models::MomentComment comment) {
  // The first field, the title in the other request, stays empty, so the question stands alone.
  ConfirmRequest question{{}, t(QStringLiteral("删除这条评论？")), t(QStringLiteral("删除")), true, {}};
  const std::optional<bool> confirmed = co_await showConfirmDialog(ui, std::move(question));
  if (confirmed != true || !context) co_return;
  try {
    QCoro::Task<void> withdrawing = state.moments().uncomment(account, moment, comment);
    co_await std::move(withdrawing);
  } catch (...) {
    // The view may have closed during the request; the failure then passes without a message.
    if (context)
      showSnack(ui, t(QStringLiteral("删除失败：{p0}"),
                      {{QStringLiteral("p0"), errorText(std::current_exception())}}));
  }
}

}  // namespace velaro::app
