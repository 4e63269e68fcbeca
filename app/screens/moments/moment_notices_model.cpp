/*
 * Lists the account's notices and marks them read once they have had a chance to be drawn. Rows
 * are computed from the account at each read, and a state change both refreshes them and looks for
 * unread ones. Marking is queued: marking_ allows one pending call at a time, and current_ holds
 * it back while the page is covered.
 */
#include "screens/moments/moment_notices_model.h"

#include <QVariantMap>

#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "screens/moments/moment_actions.h"
#include "screens/moments/moment_rows.h"
#include "services/moments/moment_presentation.h"
#include "services/moments/moment_service.h"

namespace velaro::app {

using moments::MomentService;

MomentNoticesModel::MomentNoticesModel(MomentPageServices services, AccountPtr account, QObject* parent)
    : QObject(parent),
      services_(services),
      account_(std::move(account)),
      subscription_(services.state, [this] {
        markReadAfterShown();
        emit changed();
      }) {
  // Notices already waiting when the page opens need no state change to be marked; this call takes
  // care of them.
  markReadAfterShown();
}

QString MomentNoticesModel::title() const { return t(QStringLiteral("消息||朋友圈")); }

QString MomentNoticesModel::emptyText() const { return t(QStringLiteral("还没有新消息||朋友圈")); }

void MomentNoticesModel::markReadAfterShown() {
  // Marking may itself lead to a state notification; with nothing unread left, the round ends
  // here.
  if (marking_ || !current_ || MomentService::unreadNotices(*account_) == 0) return;
  marking_ = true;
  // Once the rows are on screen, not within the notification that brought them.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Released before marking, so that a notice arriving during it can queue the next call.
        marking_ = false;
        // Tested again, since the page may have been covered after the call was queued.
        if (current_) services_.state.moments().markNoticesRead(account_);
      },
      Qt::QueuedConnection);
}

void MomentNoticesModel::setCurrent(bool current) {
  if (current == current_) return;
  current_ = current;
  // Back on top, the page marks what arrived while it was covered; when it becomes covered, this
  // call returns at once.
  markReadAfterShown();
  emit changed();
}

QVariantList MomentNoticesModel::rows() const {
  const models::Time now = models::timeFromMilliseconds(services_.clock.nowMs());
  QVariantList rows;
  for (const models::MomentNotice& notice : MomentService::notices(*account_)) {
    const std::optional<models::Moment> moment = MomentService::momentOf(*account_, notice);
    // Also guards the first() calls below, which need a non-empty list. The text preview is filled
    // only for a moment without media.
    const bool media = moment && !moment->media.isEmpty();
    rows.append(QVariantMap{
        {QStringLiteral("avatar"), momentAvatar(*account_, notice.from)},
        {QStringLiteral("name"), moments::momentPersonName(*account_, notice.from)},
        {QStringLiteral("like"), notice.kind == u"like"},
        {QStringLiteral("text"), notice.text},
        {QStringLiteral("time"), formatTime(notice.at, now)},
        {QStringLiteral("opens"), moment.has_value()},
        {QStringLiteral("media"), media},
        {QStringLiteral("thumb"), media ? momentThumbUrl(moment->media.first().thumb) : QString()},
        {QStringLiteral("video"), media && moment->media.first().kind == u"video"},
        {QStringLiteral("preview"), moment && !media ? moment->text : QString()},
    });
  }
  return rows;
}

// rows() adds one row per notice in this same order, so a row's index fits here. The bounds are
// tested because the list may have shrunk since it was drawn.
void MomentNoticesModel::open(int index) {
  const QList<models::MomentNotice> notices = MomentService::notices(*account_);
  if (index < 0 || index >= notices.size()) return;
  const std::optional<models::Moment> moment = MomentService::momentOf(*account_, notices[index]);
  // A notice whose moment is not found opens nothing, in line with the false "opens" value in its
  // row.
  if (moment) services_.home.open(momentPaneKey(*moment));
}

}  // namespace velaro::app

#include "moc_moment_notices_model.cpp"
