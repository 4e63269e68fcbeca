/*
 * Creates commands, posts kept sends and applies commands to their chats. A new command passes
 * through sendCommand, which keeps it on disk, posts it, applies it and then drops the kept entry.
 * A resend uses the same post functions and applyCommand, so both paths must treat an entry alike.
 * The id and time are set once at creation and reused by each attempt.
 */
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/group/group_messenger.h"
#include "runtime/uuid_v7.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"
#include "state/conversations/message_lookup.h"

// The kinds of kept sends: how each goes to the relay, in a 1:1 chat and in a
// group, and what a command does to its chat once it went. Commands apply as
// the other side applies them (the id of the message that carried them is
// their mark), so applying one again after a crash changes nothing.
namespace velaro::app {
namespace {

// What the failure notice of a command calls it.
QString unsentCommandName(const UnsentText& command) {
  switch (command.kind) {
    case UnsentKind::nudge: return t(QStringLiteral("拍一拍"));
    case UnsentKind::edit: return t(QStringLiteral("修改"));
    case UnsentKind::recall: return t(QStringLiteral("撤回"));
    case UnsentKind::pin: return command.command.on ? t(QStringLiteral("置顶")) : t(QStringLiteral("取消置顶"));
    case UnsentKind::reaction: return t(QStringLiteral("回应"));
    // A plain message leaves the switch and gets the general name below.
    case UnsentKind::message: break;
  }
  return t(QStringLiteral("消息"));
}

}  // namespace

QCoro::Task<void> AppState::sendDirectCommand(AccountPtr account, FriendPtr contact, UnsentKind kind,
                                               UnsentCommand command) {
  // One clock reading serves both the id and sentMs, so the two agree.
  const std::int64_t nowMs = clock_.nowMs();
  UnsentText kept{.kind = kind,
                  .id = app::uuidV7(nowMs),
                  .friendSid = contact->sid,
                  .command = std::move(command),
                  .sentMs = nowMs};
  const ConversationPtr conversation = conversationWith(account, contact);
  // For a demo contact the command is applied at once; it is neither kept nor posted, so there is
  // no entry to drop afterwards.
  if (contact->demo) {
    // Nothing goes out of the device.
    QCoro::Task<bool> applying = applyCommand(account, conversation, std::move(kept));
    co_await std::move(applying);
    co_return;
  }
  QCoro::Task<void> sending = sendCommand(account, conversation, std::move(kept));
  co_await std::move(sending);
}

QCoro::Task<void> AppState::sendGroupCommand(AccountPtr account, GroupPtr group, UnsentKind kind,
                                              UnsentCommand command,
                                              std::function<QByteArray(const QString& id, std::int64_t tsMs)> encode) {
  const std::int64_t nowMs = clock_.nowMs();
  const QString id = app::uuidV7(nowMs);
  // The encoder gets the same id and time as the entry, and its bytes are stored with it, so a
  // later attempt sends exactly what the first one did. Without an encoder the bytes stay empty.
  UnsentText kept{.kind = kind,
                  .id = id,
                  .groupGid = group->gid,
                  .command = std::move(command),
                  .inner = encode ? encode(id, nowMs) : QByteArray(),
                  .sentMs = nowMs};
  QCoro::Task<void> sending = sendCommand(account, group, std::move(kept));
  co_await std::move(sending);
}

QCoro::Task<void> AppState::sendCommand(AccountPtr account, ThreadPtr thread, UnsentText command) {
  // Copied out because the command is moved away before the entry is dropped.
  const QString id = command.id;
  QCoro::Task<std::optional<bool>> posting = keepAndPost(account, command);
  const std::optional<bool> posted = co_await std::move(posting);
  // No value means the relay refused: keepAndPost has then recorded the failure and dropped the
  // entry, so the chat must stay unchanged. True means posted, false means kept for later.
  if (!posted) co_return;
  // Taken, or kept to go later: either way the other side will apply it.
  QCoro::Task<bool> applying = applyCommand(account, thread, std::move(command));
  const bool saved = co_await std::move(applying);
  // Both conditions are needed. If it was posted but not saved, the entry stays and goes again
  // under its old id; if it was saved but not posted, the entry is what resendUnsent works from.
  if (*posted && saved) co_await dropUnsent(account, id);
}

// The result says whether the effect is on disk as far as this method knows, and callers use it to
// decide if the kept entry may go. False keeps the entry for another pass.
QCoro::Task<bool> AppState::applyCommand(AccountPtr account, ThreadPtr thread, UnsentText command) {
  const QString own = account->sid();
  const QString target = command.command.target;
  const ConversationPtr conversation = std::dynamic_pointer_cast<models::Conversation>(thread);
  if (command.kind == UnsentKind::nudge) {
    // The friend, or every member, files the note under the same id.
    const QString noteId = QStringLiteral("nudge-") + command.id;
    if (conversation) {
      const FriendPtr contact = conversation->peer;
      addSystemNote(account, contact, t("我拍了拍{p0}", {{"p0", contact->displayName(t("未知用户"))}}), std::nullopt,
                    noteId, {own, contact->sid});
    } else {
      const GroupPtr group = std::dynamic_pointer_cast<models::Group>(thread);
      QCoro::Task<void> noting = groupState_->addGroupNote(
          account, group, t("我拍了拍{p0}", {{"p0", groupState_->memberName(account, group, target)}}), noteId, {own, target});
      co_await std::move(noting);
    }
    // In a 1:1 chat the note is saved by a detached task, so this is reported without waiting for
    // that write.
    co_return true;
  }
  if (command.kind == UnsentKind::pin || command.kind == UnsentKind::reaction) {
    const bool changed =
        command.kind == UnsentKind::pin
            ? thread->applyPin(target, {.on = command.command.on, .ts = command.sentMs, .op = command.id, .by = own})
            : thread->applyReaction(target, command.command.text, own,
                                    {.on = command.command.on, .ts = command.sentMs, .op = command.id});
    if (changed) notifyListeners();
    // The flush runs even if the mark changed nothing, since a mark applied by an earlier pass may
    // not have been written yet. Its outcome alone decides the result.
    QCoro::Task<bool> saving = logTypeOnFailure(flush(), QStringLiteral("save mark failed: "));
    co_return co_await std::move(saving);
  }
  const models::Message* found = findMessage(*thread, target);
  // With the target gone there is nothing to change. True lets the kept entry be dropped instead
  // of coming back on each pass.
  if (!found) co_return true;
  // A copy, because the pointer leads into the thread's messages and the steps below replace
  // entries there and suspend.
  const models::Message message = *found;
  bool saved = true;
  if (command.kind == UnsentKind::edit) {
    // The message may have changed while the edit was on its way.
    const models::EditMark mark{.text = command.command.text, .ts = command.sentMs, .op = command.id};
    // An edit that no longer fits is left out with saved still true, so its entry can go.
    if (message.out() && message.isEditable() && message.newerEdit(mark)) {
      QCoro::Task<bool> replacing = replaceMessage(account, thread, message, message.toEdited(mark));
      // The discarded result is whether the message was found. Only an exception counts as unsaved
      // here; a message that vanished does not.
      QCoro::Task<bool> saving =
          logTypeOnFailure(discardResult(std::move(replacing)), QStringLiteral("save edit failed: "));
      saved = co_await std::move(saving);
    }
  } else if (command.kind == UnsentKind::recall && !message.recalled()) {
    QCoro::Task<void> applying = applyRecall(account, thread, message);
    QCoro::Task<bool> saving = logTypeOnFailure(std::move(applying), QStringLiteral("save recall failed: "));
    saved = co_await std::move(saving);
    // The clean-up runs even if saving the recall failed. It uses the copy taken earlier, which
    // still names the media that the message had before the recall.
    if (conversation) {
      recallInMultiSend(account, *conversation->peer, message);
      QCoro::Task<void> deleting = deleteRelayBlob(account, conversation->peer, message.media());
      co_await std::move(deleting);
    } else {
      QCoro::Task<void> deleting = groupState_->deleteGroupRelayBlob(account, message.media());
      co_await std::move(deleting);
    }
  }
  co_return saved;
}

QCoro::Task<QString> AppState::postDirectUnsent(AccountPtr account, FriendPtr contact, UnsentText text) {
  messaging::SendPath& path = direct().send;
  // The original id and time go with each attempt, so the relay sees a repeat and not a new send.
  const messaging::ChatSendOptions again{.id = text.id, .tsMs = text.sentMs};
  const UnsentCommand& command = text.command;
  const models::Message& copy = text.copy;
  // The lambda only picks the task. What it refers to lives in this coroutine's frame until that
  // task has been awaited.
  QCoro::Task<QString> sending = [&] {
    switch (text.kind) {
      case UnsentKind::nudge: return path.sendNudge(account, contact, again);
      case UnsentKind::edit: return path.sendEdit(account, contact, command.target, command.text, again);
      case UnsentKind::recall: return path.sendRecall(account, contact, command.target, again);
      case UnsentKind::pin: return path.sendPin(account, contact, command.target, command.on, again);
      case UnsentKind::reaction:
        // The flag here has the opposite sense: a reaction being set has on true and passes false.
        return path.sendReaction(account, contact, command.target, command.text, !command.on, again);
      case UnsentKind::message: break;
    }
    // A sealed copy goes out by itself, and the plain fields below, such as card, link and
    // location, are not used for it.
    if (copy.sealed()) return path.sendSealed(account, contact, *copy.sealed(), copy.burnTtl(), copy.reply(), again);
    return path.sendText(account, contact,
                         {.id = text.id,
                          .text = copy.text(),
                          .card = copy.card(),
                          .link = copy.link(),
                          .linkAuth = text.linkAuth,
                          .location = copy.location(),
                          .noticeId = copy.notice(),
                          .pin = text.pin,
                          .tsMs = text.sentMs,
                          .burnTtl = copy.burnTtl(),
                          .replyTo = copy.reply()});
  }();
  co_return co_await std::move(sending);
}

QCoro::Task<QString> AppState::postGroupUnsent(AccountPtr account, GroupPtr group, UnsentText text) {
  messaging::GroupSendOptions again{.tsMs = text.sentMs, .id = text.id};
  QCoro::Task<QString> sending = [&] {
    // A nudge is built by the messenger from its target, so it does not need the stored bytes.
    if (text.kind == UnsentKind::nudge) return groupMessenger().sendNudge(account, group, text.command.target, again);
    // The builder ignores the id and time offered to it, because the stored bytes were encoded
    // with the entry's own, which the options above repeat.
    messaging::GroupInnerBuilder build = [inner = text.inner](const QString&, std::int64_t) { return inner; };
    return groupMessenger().send(account, group, std::move(build), again);
  }();
  co_return co_await std::move(sending);
}

void AppState::noteCommandRefused(const UnsentText& command, const std::exception_ptr& failure) {
  // A refused unpin, for example, takes its name from on being false and reads 取消置顶没有发出, followed
  // by the error text.
  lastError_ = t(QStringLiteral("{p0}没有发出：{p1}"),
                {{QStringLiteral("p0"), unsentCommandName(command)}, {QStringLiteral("p1"), errorText(failure)}});
  notifyListeners();
}

}  // namespace velaro::app
