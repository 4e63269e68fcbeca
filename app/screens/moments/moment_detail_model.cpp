/*
 * Keeps one moment on screen while the account's state changes beneath it. opened_ is a snapshot
 * that serves as identity and fallback, while the getters for the content look the live moment up
 * afresh through shown(), so emitting changed() is enough to refresh them. Actions run as detached
 * coroutines, several of them behind an alive() test. The draft, the reply target and the sending_
 * flag together decide what the input row shows and whether it can send.
 */
#include "screens/moments/moment_detail_model.h"

#include <QPointer>
#include <QVariantMap>

#include "chat/open_link.h"
#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/moments/moment_actions.h"
#include "screens/moments/moment_rows.h"
#include "services/moments/moment_presentation.h"
#include "services/moments/moment_service.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

using moments::MomentService;

constexpr int kSingleMediaSide = 320;
constexpr int kMediaSide = 150;

}  // namespace

// subscription_ is the last field in the class, so it is built after the fields its callback uses
// and destroyed before them. Keep it last.
MomentDetailModel::MomentDetailModel(MomentPageServices services, UserReporter& reports, AccountPtr account,
                                     models::Moment moment, QObject* parent)
    : QObject(parent),
      services_(services),
      reports_(reports),
      account_(std::move(account)),
      opened_(std::move(moment)),
      subscription_(services.state, [this] {
        // This only queues the close, so the changed() that follows still makes the getters run,
        // and they then fall back on opened_.
        closeWhenGone();
        emit changed();
      }) {
  // A video's frame made later shows when it is there.
  connect(&services_.state.videoThumbs(), &VideoThumbCache::changed, this, [this] { emit changed(); });
}

QString MomentDetailModel::title() const { return t(QStringLiteral("朋友圈")); }

// Looked up again on each call. The pointer should not be kept across a state change or a
// co_await; shown() gives a copy for that. A moment that is still found but no longer alive counts
// as gone.
const models::Moment* MomentDetailModel::current() const {
  const models::Moment* moment = moments::findMoment(*account_, opened_.id, opened_.author);
  return moment && MomentService::alive(*account_, *moment) ? moment : nullptr;
}

// The fallback covers the time between the moment's disappearance and the queued close, when the
// properties may still be read.
models::Moment MomentDetailModel::shown() const {
  const models::Moment* moment = current();
  return moment ? *moment : opened_;
}

void MomentDetailModel::closeWhenGone() {
  // closing_ is never reset, so more notifications arriving before the queued call runs do not
  // close the page twice.
  if (closing_ || alive()) return;
  closing_ = true;
  // After this notification: the home must not change its pane inside it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // The model is the context object of this call, so Qt drops the call if the model is
        // destroyed first.
        closeMomentPage(services_.home, momentPaneKey(opened_));
      },
      Qt::QueuedConnection);
}

// Null for an own moment and for an author who is not among the account's friends; authorOpens()
// is then false and openAuthor() does nothing.
FriendPtr MomentDetailModel::authorFriend() const {
  if (own()) return nullptr;
  for (const FriendPtr& contact : account_->friends) {
    if (contact->sid == opened_.author) return contact;
  }
  return nullptr;
}

QVariantMap MomentDetailModel::avatar() const { return momentAvatar(*account_, opened_.author); }

QString MomentDetailModel::name() const { return moments::momentPersonName(*account_, opened_.author); }

QString MomentDetailModel::meta() const {
  const models::Moment moment = shown();
  const QString time = formatTime(moment.at, models::timeFromMilliseconds(services_.clock.nowMs()));
  // Only an own moment names its audience, after the time and a dot; for others' moments the time
  // stands alone.
  return own() ? time + QStringLiteral(" · ") + moments::momentAudienceLabel(moment) : time;
}

bool MomentDetailModel::authorOpens() const { return authorFriend() != nullptr; }

QString MomentDetailModel::text() const { return shown().text; }

QVariantList MomentDetailModel::links() const { return momentLinkChips(shown().text); }

QVariantList MomentDetailModel::media() const { return momentMediaItems(shown(), services_.state.videoThumbs()); }

// Exactly one item gets the large side of 320; any other count, none included, gives 150.
int MomentDetailModel::mediaSide() const { return shown().media.size() == 1 ? kSingleMediaSide : kMediaSide; }

QString MomentDetailModel::unsent() const {
  const qsizetype count = shown().unsent.size();
  return count == 0 ? QString()
                    : t(QStringLiteral("{p0} 人未送达"), {{QStringLiteral("p0"), QString::number(count)}});
}

QString MomentDetailModel::likeLabel() const { return momentLikeLabel(*account_, shown()); }

QString MomentDetailModel::likers() const { return momentLikerNames(*account_, shown()); }

QVariantList MomentDetailModel::comments() const { return momentCommentRows(*account_, shown()); }

void MomentDetailModel::setDraft(const QString& text) {
  if (text == draft_) return;
  draft_ = text;
  emit changed();
}

QString MomentDetailModel::hint() const { return moments::momentCommentHint(*account_, replyTo_); }

// When the draft has no counter, this is empty and counterFull() is false.
QString MomentDetailModel::counter() const {
  const std::optional<moments::MomentCounter> counter = moments::momentCommentCounter(draft_);
  return counter ? counter->text : QString();
}

bool MomentDetailModel::counterFull() const {
  const std::optional<moments::MomentCounter> counter = moments::momentCommentCounter(draft_);
  return counter && counter->full;
}

void MomentDetailModel::toggleLike() {
  if (!alive()) return;
  startDetached(toggleMomentLike(services_.state, services_.ui, this, account_, shown()),
                QStringLiteral("like moment"));
}

// Drops any reply target first, so that the comment goes to the moment itself.
void MomentDetailModel::startComment() {
  replyTo_.reset();
  emit changed();
  emit focusInput();
}

// The cid is looked up among the comments as they are now, so one that has vanished since it was
// drawn does nothing.
void MomentDetailModel::tapComment(const QString& cid) {
  const models::Moment moment = shown();
  for (const models::MomentComment& comment : MomentService::comments(*account_, moment)) {
    if (comment.cid != cid) continue;
    // An own comment leads to deletion and leaves replyTo_ alone; someone else's becomes the reply
    // target.
    if (comment.from == account_->sid()) {
      startDetached(deleteMomentComment(services_.state, services_.ui, this, account_, moment, comment),
                    QStringLiteral("delete moment comment"));
      return;
    }
    replyTo_ = comment;
    emit changed();
    emit focusInput();
    return;
  }
}

// On an own moment this also hides the input row, since inputShown() needs a reply target there.
// The draft is kept.
void MomentDetailModel::cancelReply() {
  replyTo_.reset();
  emit changed();
}

void MomentDetailModel::send() {
  if (canSend() && alive()) startDetached(sending(), QStringLiteral("comment on moment"));
}

QCoro::Task<void> MomentDetailModel::sending() {
  QPointer<MomentDetailModel> alive(this);
  // A QCoro task starts running as soon as it is called, so the flag is set before send() returns
  // and a second click finds canSend() false.
  sending_ = true;
  emit changed();
  // Only a reply on an own moment names a peer, taken from the comment being answered. On someone
  // else's moment it stays empty, while re carries the answered cid in both cases.
  const std::optional<QString> peer =
      own() && replyTo_ ? std::optional<QString>(replyTo_->peer) : std::nullopt;
  const std::optional<QString> re = replyTo_ ? std::optional<QString>(replyTo_->cid) : std::nullopt;
  UiHost& ui = services_.ui;
  try {
    QCoro::Task<models::MomentComment> commenting =
        services_.state.moments().comment(account_, shown(), draft_, peer, re);
    co_await std::move(commenting);
    // Cleared on success only, so after a failure the same text and reply target can be sent
    // again.
    if (alive) {
      draft_.clear();
      replyTo_.reset();
    }
  } catch (...) {
    if (alive) {
      showSnack(ui, t(QStringLiteral("发送失败：{p0}"),
                      {{QStringLiteral("p0"), errorText(std::current_exception())}}));
    }
  }
  if (!alive) co_return;
  // Reached after success and failure alike; without it canSend() would stay false for good.
  sending_ = false;
  emit changed();
}

void MomentDetailModel::retry() {
  if (!alive()) return;
  startDetached(services_.state.moments().sendKeys(account_, opened_.id),
                QStringLiteral("resend moment keys"));
}

void MomentDetailModel::removeMoment() {
  if (!alive()) return;
  startDetached(removeMomentAsked(services_.state, services_.ui, services_.home, this, account_, shown()),
                QStringLiteral("remove moment"));
}

// There is no alive() test: the author and the message come from opened_, so a report can still be
// made after the moment is gone.
void MomentDetailModel::report() {
  if (own()) return;
  // The lambda captures nothing, because its closure is destroyed while the coroutine may still be
  // waiting. Parameters are kept in the coroutine frame instead, and the page travels as a
  // QPointer that turns null with the model. The reporter stays a reference, so it must outlive
  // the task.
  startDetached(
      [](UserReporter& reports, QPointer<const QObject> page, AccountPtr account, QString name, QString sid,
         QString message) -> QCoro::Task<void> {
        QCoro::Task<bool> reporting = reports.reportUser(std::move(page), std::move(account), std::move(name),
                                                         std::move(sid), std::move(message));
        co_await std::move(reporting);
      }(reports_, this, account_, name(), opened_.author, moments::momentReportMessage(opened_)),
      QStringLiteral("report moment author"));
}

void MomentDetailModel::openLink(int index) {
  // The list is built anew, so the index is tested against the links as they are now, not as they
  // were when drawn.
  const QVariantList found = links();
  if (index < 0 || index >= found.size()) return;
  const QString address = found[index].toMap().value(QStringLiteral("url")).toString();
  startDetached(chat::openLink(services_.ui, services_.browser, this, {.address = address}),
                QStringLiteral("open link"));
}

void MomentDetailModel::openMedia(int index) {
  if (!alive()) return;
  startDetached(openMomentMedia(services_.state, services_.viewer, this, account_, shown(), index),
                QStringLiteral("open moment media"));
}

void MomentDetailModel::openAuthor() {
  if (authorOpens()) services_.home.open({QStringLiteral("friend"), opened_.author});
}

}  // namespace velaro::app

#include "moc_moment_detail_model.cpp"
