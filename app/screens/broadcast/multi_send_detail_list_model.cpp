/*
 * Shows how far each recipient's copy of one multi-send got, and offers retry and delete. A state
 * subscription runs refresh, which copies the record from the account, rebuilds the rows and emits
 * changed. Texts and permission checks read that copy, while retries and deletion are handed to
 * the state. The rows themselves are changed only in refresh.
 */
#include "screens/broadcast/multi_send_detail_list_model.h"

#include <QPointer>

#include "chat/avatar_map.h"
#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "state/conversations/multi_send_rules.h"

namespace velaro::app {

MultiSendDetailListModel::MultiSendDetailListModel(Services services, AccountPtr account, models::MultiSend record,
                                           std::function<void()> close, QObject* parent)
    : KeyedListModel(parent),
      services_(services),
      account_(std::move(account)),
      record_(std::move(record)),
      close_(std::move(close)),
      subscription_(services_.state, [this] { refresh(); }) {
  // Fills the rows at once instead of waiting for the first state change, and takes the account's
  // copy over the one passed in if it holds the record.
  refresh();
}

int MultiSendDetailListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MultiSendDetailListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const DeliveryRow& row = rows_[index.row()];
  switch (role) {
    case SidRole: return row.key;
    case NameRole: return row.recipient.name;
    case AvatarRole: return avatarMap(row.recipient.avatar);
    case StatusRole: return row.status.text;
    case StatusToneRole: return toneName(row.status.tone);
    case CanRetryRole: return row.canRetry;
    case StatusIconRole: return row.status.icon;
    default: return {};
  }
}

QHash<int, QByteArray> MultiSendDetailListModel::roleNames() const {
  return {{SidRole, "sid"},           {NameRole, "name"},
          {AvatarRole, "avatar"},     {StatusRole, "status"},
          {StatusToneRole, "statusTone"}, {CanRetryRole, "canRetry"},
          {StatusIconRole, "statusIcon"}};
}

QString MultiSendDetailListModel::summary() const { return multiSendSummary(record_); }

QString MultiSendDetailListModel::progressLine() const {
  const models::Time now = models::timeFromMilliseconds(services_.clock.nowMs());
  return formatTime(record_.at, now) + QStringLiteral(" · ") + multiSendProgress(record_);
}

// A recalled record can still be deleted, though canRetry refuses it. Both turn false once the
// account no longer holds the record.
bool MultiSendDetailListModel::canDelete() const { return held_ && !record_.running; }

bool MultiSendDetailListModel::canRetry() const { return held_ && !record_.running && !record_.recalled; }

QString MultiSendDetailListModel::retryAllText() const {
  const qsizetype failed = record_.count(models::MultiSendStatus::failed);
  // The empty text is also the sign that retryAll must do nothing, so label and action cannot
  // disagree. With two failed recipients, p0 becomes "2".
  if (failed == 0 || !canRetry()) return {};
  return t(QStringLiteral("重试全部失败的（{p0}）"), {{QStringLiteral("p0"), QString::number(failed)}});
}

void MultiSendDetailListModel::retryAll() {
  if (retryAllText().isEmpty()) return;
  startDetached(services_.state.retryMultiSend(account_, record_.id), QStringLiteral("retry multi-send"));
}

void MultiSendDetailListModel::retry(const QString& sid) {
  // Looks at the record as a whole; whether this recipient failed is told to the view by the row's
  // canRetry.
  if (!canRetry()) return;
  startDetached(services_.state.retryMultiSend(account_, record_.id, sid), QStringLiteral("retry multi-send"));
}

void MultiSendDetailListModel::close() {
  if (close_) close_();
}

QCoro::Task<void> MultiSendDetailListModel::confirmDelete() {
  if (!canDelete()) co_return;
  // The question can stay open while the panel is closed and this model destroyed, so members may
  // be used after the wait only if this pointer is still set.
  QPointer<MultiSendDetailListModel> self(this);
  ConfirmRequest request{.title = t(QStringLiteral("删除这条多发记录？")),
                         .content = t(QStringLiteral("只删除本机的记录，已经发出的消息不受影响")),
                         .confirmLabel = t(QStringLiteral("删除")),
                         .destructive = true};
  const std::optional<bool> answer = co_await services_.ui.confirm(std::move(request));
  // No answer at all counts as a no, just like an explicit false.
  if (!self || answer != true) co_return;
  // Refused by the state while the record is sending.
  services_.state.deleteMultiSend(account_, record_.id);
  // Checked again, since the deletion may notify listeners that destroy this model.
  if (self) close();
}

void MultiSendDetailListModel::refresh() {
  const models::MultiSend* held = findMultiSend(*account_, record_.id);
  held_ = held != nullptr;
  // When the record is gone, the last copy stays and keeps feeding the rows. held_ and record_
  // must both be set before the loop, which calls canRetry().
  if (held) record_ = *held;
  QList<DeliveryRow> next;
  for (const models::MultiSendTarget& target : record_.targets) {
    // Rows are keyed by SID, so a repeated target is skipped and the first one wins: targets A, B,
    // A give the rows A and B, while the progress line still counts three.
    if (std::ranges::any_of(next, [&](const DeliveryRow& row) { return row.key == target.sid; })) continue;
    next.append(DeliveryRow{.recipient = recipientRow(*account_, target.sid),
                            .key = target.sid,
                            .status = recipientStatus(target),
                            .canRetry = canRetry() && target.status == models::MultiSendStatus::failed});
  }
  applyRows(rows_, std::move(next));
  // Emitted after the rows are in place, so a listener reads texts and rows of the same record
  // state.
  emit changed();
}

}  // namespace velaro::app

#include "moc_multi_send_detail_list_model.cpp"
