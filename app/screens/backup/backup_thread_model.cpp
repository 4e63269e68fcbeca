/*
 * Loads the messages of a backed-up chat, makes a bubble for each and shows those the search
 * keeps. load() starts in the constructor and ends either with a failure text or with loaded_ set
 * and a call of showRows(), which setSearch() uses as well. The rows only borrow their bubbles
 * from bubbles_, so filtering neither makes nor destroys one. load() and runDelete() check a
 * QPointer to the model after their wait before they use it again.
 */
#include "screens/backup/backup_thread_model.h"

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/backup/backup_pane_keys.h"
#include "screens/backup/backup_routines.h"
#include "state/conversations/failure_scopes.h"
#include "ui/feedback.h"

namespace velaro::app {

int BackupMessageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant BackupMessageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const Row& row = rows_[index.row()];
  switch (role) {
    case IdRole: return row.key;
    // Handed over as a plain QObject pointer; the bubble stays owned by bubbles_.
    case BubbleRole: return QVariant::fromValue<QObject*>(row.bubble);
    default: return {};
  }
}

QHash<int, QByteArray> BackupMessageListModel::roleNames() const {
  return {{IdRole, "messageId"}, {BubbleRole, "bubble"}};
}

BackupThreadModel::BackupThreadModel(BackupPageServices services, AccountPtr account, QString backupId,
                                     const models::BackupThread& thread, QObject* parent)
    : QObject(parent),
      state_(services.state),
      ui_(services.ui),
      clock_(services.clock),
      clipboard_(services.clipboard),
      leave_(std::move(services.leave)),
      account_(std::move(account)),
      backupId_(std::move(backupId)),
      peer_(thread.peer),
      title_(thread.peerNote.isEmpty() ? thread.name : thread.peerNote) {
  // A QCoro task runs at once up to its first wait, so part of load() executes inside this
  // constructor. It belongs in the body, where the members it uses are already built.
  startDetached(load(), QStringLiteral("open a backed-up chat"));
}

QString BackupThreadModel::phase() const {
  // The failure is tested first, because loaded_ stays false after a failed load and would
  // otherwise read as "loading".
  if (!failureText_.isEmpty()) return QStringLiteral("failed");
  return loaded_ ? QStringLiteral("loaded") : QStringLiteral("loading");
}

QCoro::Task<void> BackupThreadModel::load() {
  QPointer<BackupThreadModel> self(this);
  QCoro::Task<QList<models::Message>> reading = state_.backupMessages(account_, backupId_, peer_);
  Attempt<QList<models::Message>> outcome = co_await attempted(std::move(reading));
  // The model may have been destroyed during the read, and then no member may be touched.
  if (!self) co_return;
  if (outcome.failure) {
    failureText_ = t(QStringLiteral("无法打开：{p0}"), {{QStringLiteral("p0"), errorText(outcome.failure)}});
    emit changed();
    co_return;
  }
  loadedMessages_ = std::move(*outcome.value);
  for (const models::Message& message : loadedMessages_) {
    auto bubble = std::make_unique<MessageBubbleModel>(inputOf(message), clock_, nullptr);
    // The lambda keeps its own copy of the message. With this as the context object, the
    // connection ends with the model.
    connect(bubble.get(), &MessageBubbleModel::menuRequested, this,
            [this, message](qreal x, qreal y) { menuOf(message, QPointF(x, y)); });
    // If an id came twice, the later bubble would replace the earlier one. No row points at a
    // bubble yet at this stage, so none is left dangling.
    bubbles_[message.id()] = std::move(bubble);
  }
  // Has to come before showRows(), which builds no rows while this is false.
  loaded_ = true;
  showRows();
}

BubbleInput BackupThreadModel::inputOf(const models::Message& message) const {
  BubbleInput input{.message = message, .mySid = account_->sid()};
  // A name is looked up only for a received message that states its sender; otherwise the input
  // keeps its default.
  if (!message.out() && !message.from().isEmpty()) input.sender = backupSenderName(*account_, message.from());
  return input;
}

void BackupThreadModel::setSearch(const QString& search) {
  if (search == search_) return;
  search_ = search;
  showRows();
}

void BackupThreadModel::showRows() {
  // A search typed during the load is already stored in search_, and load() applies it when it
  // calls this method at its end.
  if (!loaded_) {
    emit changed();
    return;
  }
  const QList<models::Message> kept = filterBackupMessages(loadedMessages_, search_);
  QList<BackupMessageListModel::Row> rows;
  // Walks backwards, so loaded messages 1, 2, 3 become rows 3, 2, 1. at() throws on an unknown id,
  // which cannot happen here, as load() made a bubble for each loaded message.
  for (auto it = kept.crbegin(); it != kept.crend(); ++it) rows.append({it->id(), bubbles_.at(it->id()).get()});
  messages_.setRows(std::move(rows));
  emit changed();
}

void BackupThreadModel::menuOf(const models::Message& message, QPointF at) {
  if (message.text().isEmpty() || message.sealed()) return;
  startDetached(runCopyMenu(message.text(), at), QStringLiteral("backed-up message menu"));
}

QCoro::Task<void> BackupThreadModel::runCopyMenu(QString text, QPointF at) {
  QPointer<BackupThreadModel> self(this);
  QList<MenuEntry> entries{{.label = t(QStringLiteral("复制")), .icon = QStringLiteral("📋")}};
  const std::optional<int> chosen = co_await ui_.menu(at, std::move(entries));
  if (chosen != 0) co_return;
  clipboard_.setText(text);
  if (self) showSnack(ui_, t(QStringLiteral("已复制")));
}

void BackupThreadModel::deleteThread() { startDetached(runDelete(), QStringLiteral("delete a backed-up chat")); }

QCoro::Task<void> BackupThreadModel::runDelete() {
  QPointer<BackupThreadModel> self(this);
  QCoro::Task<bool> deleting = deleteBackupThread({.state = state_, .ui = ui_, .page = this}, account_, backupId_, peer_);
  const bool deleted = co_await std::move(deleting);
  // After a refusal or a failure the page stays open on the chat.
  if (self && deleted) back();
}

void BackupThreadModel::back() {
  if (leave_) leave_(backupRecordsKey(account_->keys.uid));
}

}  // namespace velaro::app

#include "moc_backup_thread_model.cpp"
