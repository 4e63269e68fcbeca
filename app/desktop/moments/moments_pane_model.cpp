/*
 * Feeds the moments column of one account and runs its row menu. Rows are rebuilt from the account
 * at each read, and every state change emits changed() so that QML reads them again. QML names a
 * moment by id and author; the model looks it up and hands a copy to a detached coroutine, which
 * asks, confirms and then deletes or hides.
 */
#include "desktop/moments/moments_pane_model.h"

#include <QVariantMap>

#include <algorithm>

#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "services/moments/moment_service.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

using moments::MomentService;

constexpr qsizetype kRowThumbs = 4;

// Account and moment are taken by value because the coroutine runs on across several waits, during
// which the pane may go away. It uses nothing of the pane itself; state and ui must outlive it.
QCoro::Task<void> momentRowMenu(AppState& state, UiHost& ui, AccountPtr account, models::Moment moment, QPointF at) {
  QList<MenuEntry> entries{{.label = t(QStringLiteral("删除")), .icon = QStringLiteral("delete"), .destructive = true}};
  const std::optional<int> chosen = co_await ui.menu(at, std::move(entries));
  // An empty optional also compares unequal to 0, so dismissing the menu ends here just as any
  // other index would.
  if (chosen != 0) co_return;
  ConfirmRequest question{t(QStringLiteral("删除这条朋友圈？")),
                          moment.outgoing ? t(QStringLiteral("能看到这条的好友那里也会一起删除"))
                                          : t(QStringLiteral("只删除本机的记录，对方那边不受影响")),
                          t(QStringLiteral("删除")), true, {}};
  const std::optional<bool> confirmed = co_await showConfirmDialog(ui, std::move(question));
  // Both "no" and a dismissed dialog stop here; only an explicit true goes on to the deletion.
  if (confirmed != true) co_return;
  try {
    if (moment.outgoing) {
      // Only removing an own moment is wrapped in a progress display; hiding someone else's is
      // awaited without one.
      co_await withProgress(ui, state.moments().remove(account, moment));
    } else {
      co_await state.moments().hide(account, moment);
    }
  } catch (...) {
    showSnack(ui, t(QStringLiteral("删除失败：{p0}"), {{QStringLiteral("p0"), errorText(std::current_exception())}}));
  }
}

}  // namespace

MomentsPaneModel::MomentsPaneModel(AppState& state, UiHost& ui, Clock& clock, AccountPtr account, QObject* parent)
    : QObject(parent),
      state_(state),
      ui_(ui),
      clock_(clock),
      account_(std::move(account)),
      subscription_(state, [this] {
        // Shown means seen, also for what arrives while it shows.
        if (account_->unseen > 0) state_.moments().markSeen(account_);
        // Sent after the marking above, so readers find the count already handled. The callback
        // uses account_, which is why subscription_ is declared last: it is built after the
        // members it needs and destroyed before them.
        emit changed();
      }) {
  // Covers what was unseen before the column opened; the subscription handles what comes later.
  state_.moments().markSeen(account_);
}

QString MomentsPaneModel::title() const { return t(QStringLiteral("朋友圈")); }

QString MomentsPaneModel::emptyText() const { return t(QStringLiteral("你和在联好友发的朋友圈会显示在这里")); }

qint64 MomentsPaneModel::unreadNotices() const { return MomentService::unreadNotices(*account_); }

// Own moments are recognised by the outgoing flag, not by sid. An author no longer among the
// friends gets the general "unknown user" text.
QString MomentsPaneModel::authorName(const models::Moment& moment) const {
  if (moment.outgoing) return t(QStringLiteral("我"));
  for (const FriendPtr& contact : account_->friends) {
    if (contact->sid == moment.author) return contact->displayName(t(QStringLiteral("未知用户")));
  }
  return t(QStringLiteral("未知用户"));
}

QVariantList MomentsPaneModel::rows() const {
  QVariantList rows;
  // Read once, so all rows of one pass measure their time labels against the same moment.
  const models::Time now = models::timeFromMilliseconds(clock_.nowMs());
  for (const models::Moment& moment : MomentService::timeline(*account_)) {
    QVariantList thumbs;
    // At most four thumbs per row; a moment with seven media shows four and reports 3 as extra.
    for (const MediaInfo& item : moment.media.mid(0, kRowThumbs)) thumbs.append(item.thumb);
    const QString unsent =
        moment.unsent.isEmpty()
            ? QString()
            : t(QStringLiteral("{p0} 人未送达，点击重试"), {{QStringLiteral("p0"), QString::number(moment.unsent.size())}});
    rows.append(QVariantMap{
        {QStringLiteral("id"), moment.id},
        {QStringLiteral("author"), moment.author},
        {QStringLiteral("name"), authorName(moment)},
        {QStringLiteral("own"), moment.outgoing},
        {QStringLiteral("text"), moment.text},
        {QStringLiteral("time"), formatTime(moment.at, now)},
        {QStringLiteral("likes"), MomentService::likers(*account_, moment).size()},
        {QStringLiteral("comments"), MomentService::comments(*account_, moment).size()},
        {QStringLiteral("thumbs"), thumbs},
        {QStringLiteral("extra"), std::max<qsizetype>(0, moment.media.size() - kRowThumbs)},
        {QStringLiteral("unsent"), unsent},
    });
  }
  return rows;
}

std::optional<models::Moment> MomentsPaneModel::momentOf(const QString& id, const QString& author) const {
  const models::Moment* moment = moments::findMoment(*account_, id, author);
  if (!moment) return std::nullopt;
  // A copy, not the pointer, so the menu can hold it while the account's list changes.
  return *moment;
}

void MomentsPaneModel::refresh() { startDetached(state_.moments().refresh(account_), QStringLiteral("refresh moments")); }

void MomentsPaneModel::openMenu(const QString& id, const QString& author, QPointF at) {
  const std::optional<models::Moment> moment = momentOf(id, author);
  // The row may be stale when clicked; a moment that is gone opens no menu.
  if (!moment) return;
  startDetached(momentRowMenu(state_, ui_, account_, *moment, at), QStringLiteral("moment menu"));
}

}  // namespace velaro::app

#include "moc_moments_pane_model.cpp"
