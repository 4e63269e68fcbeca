/*
 * Holds the draft of one comment, sends it for the account given at construction and says when its
 * sheet should close. send() lets a draft through only if canSend() holds, then runs sending()
 * detached. Each state change rechecks the moment, and once closing_ is set a send that ends later
 * does not ask for the close again.
 */
#include "mobile/moments/moment_comment_input_model.h"

#include <QPointer>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "services/moments/moment_presentation.h"
#include "services/moments/moment_service.h"

namespace velaro::app {

using moments::MomentService;

MomentCommentInputModel::MomentCommentInputModel(AppState& state, AccountPtr account, Target target,
                                                 QObject* parent)
    : QObject(parent),
      state_(state),
      account_(std::move(account)),
      target_(std::move(target)),
      subscription_(state, [this] {
        closeWhenGone();
        emit changed();
      }) {
  // The moment may be gone already; the queued finished still reaches a creator that connects
  // right after construction.
  closeWhenGone();
}

void MomentCommentInputModel::closeWhenGone() {
  if (closing_) return;
  // Looked up afresh by id and author, since target_ holds a copy that does not show a removal.
  const models::Moment* moment = moments::findMoment(*account_, target_.moment.id, target_.moment.author);
  if (moment && MomentService::alive(*account_, *moment)) return;
  closing_ = true;
  // After this notification: the sheet must not go inside it.
  QMetaObject::invokeMethod(this, &MomentCommentInputModel::finished, Qt::QueuedConnection);
}

void MomentCommentInputModel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  // With "hi" failed, a change to "hi!" clears the error.
  if (text_ != failedText_) error_.clear();
  emit changed();
}

QString MomentCommentInputModel::hint() const { return moments::momentCommentHint(*account_, target_.replyTo); }

QString MomentCommentInputModel::counter() const {
  const std::optional<moments::MomentCounter> counter = moments::momentCommentCounter(text_);
  return counter ? counter->text : QString();
}

bool MomentCommentInputModel::counterFull() const {
  const std::optional<moments::MomentCounter> counter = moments::momentCommentCounter(text_);
  return counter && counter->full;
}

void MomentCommentInputModel::send() {
  if (canSend()) startDetached(sending(), QStringLiteral("comment on moment"));
}

QCoro::Task<void> MomentCommentInputModel::sending() {
  // The sheet can be deleted while the send is awaited, so no member may be touched afterwards
  // until this pointer is checked.
  QPointer<MomentCommentInputModel> alive(this);
  sending_ = true;
  error_.clear();
  emit changed();
  const std::optional<QString> re =
      target_.replyTo ? std::optional<QString>(target_.replyTo->cid) : std::nullopt;
  // Kept beyond the catch so that success and failure both pass the alive check before members are
  // used.
  std::exception_ptr failure;
  try {
    QCoro::Task<models::MomentComment> commenting =
        state_.moments().comment(account_, target_.moment, text_, target_.peer, re);
    co_await std::move(commenting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  sending_ = false;
  if (failure) {
    failedText_ = text_;
    error_ = friendlyMessage(t(QStringLiteral("发送失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
    emit changed();
    co_return;
  }
  emit changed();
  if (!closing_) emit finished();
}

}  // namespace velaro::app

#include "moc_moment_comment_input_model.cpp"
