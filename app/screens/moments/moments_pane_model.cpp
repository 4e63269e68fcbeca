/*
 * Backs the moments column of one account. The state subscription drives it: on a change the
 * unseen moments are marked seen, the rows are rebuilt and changed() makes QML read the other
 * properties again, which are worked out from the account on each read. User actions go the other
 * way, into the moments service or, as pane keys, to the home model.
 */
#include "screens/moments/moments_pane_model.h"

#include <QVariantMap>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/moments/moment_actions.h"
#include "screens/moments/moment_rows.h"
#include "services/moments/moment_presentation.h"
#include "services/moments/moment_service.h"

namespace velaro::app {

using moments::MomentService;

// The constructor's body does the first pass itself, without waiting for a state change.
// subscription_ is the last member, so it is made after rows_ and destroyed before it, and the
// callback finds rows_ alive.
MomentsPaneModel::MomentsPaneModel(MomentPageServices services, UserReporter& reports, AccountPtr account,
                                   QObject* parent)
    : QObject(parent),
      services_(services),
      reports_(reports),
      account_(std::move(account)),
      subscription_(services.state, [this] {
        // Shown means seen, also for what arrives while it shows.
        if (account_->unseen > 0) services_.state.moments().markSeen(account_);
        // Rows come before the signal, so a handler of changed() finds them up to date.
        showRows();
        emit changed();
      }) {
  services_.state.moments().markSeen(account_);
  showRows();
}

QString MomentsPaneModel::title() const { return t(QStringLiteral("朋友圈")); }

QString MomentsPaneModel::emptyText() const {
  return t(QStringLiteral("你和在联好友发的朋友圈会显示在这里"));
}

qint64 MomentsPaneModel::unreadNotices() const { return MomentService::unreadNotices(*account_); }

// Takes the first unread notice in the order the service gives; with none unread the map is empty.
QVariantMap MomentsPaneModel::pillAvatar() const {
  for (const models::MomentNotice& notice : MomentService::notices(*account_)) {
    if (notice.unread) return momentAvatar(*account_, notice.from);
  }
  return {};
}

QString MomentsPaneModel::pillText() const {
  return t(QStringLiteral("{p0} 条新消息"), {{QStringLiteral("p0"), QString::number(unreadNotices())}});
}

void MomentsPaneModel::showRows() {
  rows_.show(*account_, models::timeFromMilliseconds(services_.clock.nowMs()));
}

// Returns a copy, so the caller's moment does not change or vanish with the account's own list.
std::optional<models::Moment> MomentsPaneModel::momentOf(const QString& id, const QString& author) const {
  const models::Moment* moment = moments::findMoment(*account_, id, author);
  if (!moment) return std::nullopt;
  return *moment;
}

void MomentsPaneModel::refresh() {
  startDetached(services_.state.moments().refresh(account_), QStringLiteral("refresh moments"));
}

void MomentsPaneModel::openMenu(const QString& id, const QString& author, QPointF at) {
  const std::optional<models::Moment> moment = momentOf(id, author);
  // The row may be older than the account's data; if its moment is gone, no menu opens.
  if (!moment) return;
  startDetached(momentMenu(services_.state, services_.ui, services_.home, reports_, this, account_, *moment, at),
                QStringLiteral("moment menu"));
}

void MomentsPaneModel::openMoment(const QString& id) {
  // The pane key is made from the moment found in the timeline, so an id that has left the
  // timeline opens nothing.
  for (const models::Moment& moment : MomentService::timeline(*account_)) {
    if (moment.id == id) services_.home.open(momentPaneKey(moment));
  }
}

void MomentsPaneModel::openNotices() {
  services_.home.open({QStringLiteral("moments"), QStringLiteral("notices")});
}

// Differs from openNotices() in marking the notices read first, before the page opens.
void MomentsPaneModel::openUnreadNotices() {
  services_.state.moments().markNoticesRead(account_);
  openNotices();
}

void MomentsPaneModel::openComposer() {
  services_.home.open({QStringLiteral("moments"), QStringLiteral("compose")});
}

}  // namespace velaro::app

#include "moc_moments_pane_model.cpp"
