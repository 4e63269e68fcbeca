/*
 * Keeps the tick state of a page of forward destinations and sends to the ticked ones. The
 * destination list is not cached: rows, counts and the send step compute it anew from the account,
 * and ticks are stored apart from it as keys. Edits and state changes emit one shared signal,
 * after which the view reads everything again. A send locks the ticks, awaits either the caller's
 * own step or the state's forwarding, then reports the outcome and either closes the page or
 * unlocks it for a retry.
 */
#include "mobile/forward/forward_page_model.h"

#include <QPointer>
#include <algorithm>

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "forwarding/forward_to.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "state/conversations/failure_scopes.h"
#include "ui/feedback.h"

namespace velaro::app {

// The subscription turns state changes into changed(), so destinations that come or go show up
// without a cached list to update.
ForwardPageModel::ForwardPageModel(AppState& state, UiHost& ui, ForwardPageRequest request, QObject* parent)
    : DialogModel(parent),
      state_(state),
      ui_(ui),
      request_(std::move(request)),
      subscription_(state, [this] { emit changed(); }) {}

QString ForwardPageModel::title() const {
  return request_.title.isEmpty() ? t(QStringLiteral("转发")) : request_.title;
}

void ForwardPageModel::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  emit changed();
}

// Without an account the list is empty, so nothing can be ticked into a send.
QList<ForwardTarget> ForwardPageModel::targets() const {
  return request_.account ? forwardTargets(*request_.account) : QList<ForwardTarget>();
}

// An empty or blank search keeps every destination; otherwise the match is a case-insensitive
// substring of the name.
QList<ForwardTarget> ForwardPageModel::shown() const {
  const QString query = search_.trimmed().toLower();
  QList<ForwardTarget> list = targets();
  if (!query.isEmpty()) list.removeIf([&](const ForwardTarget& target) { return !target.name().toLower().contains(query); });
  return list;
}

// Ticks of destinations that went away do not count.
QList<ForwardTarget> ForwardPageModel::chosen() const {
  // Starts from all targets, not the shown ones, so a tick hidden by the search is still sent to.
  // The result follows the list's order, not the order of ticking.
  QList<ForwardTarget> list = targets();
  list.removeIf([this](const ForwardTarget& target) { return !selection_.contains(target.key()); });
  return list;
}

QVariantList ForwardPageModel::rows() const {
  QVariantList list;
  for (const ForwardTarget& target : shown()) {
    // A target without a contact must carry a group, which is dereferenced here unchecked.
    const chat::AvatarFace avatar = target.contact ? chat::friendAvatar(*target.contact)
                                                   : chat::AvatarFace{.seed = target.group->gid, .label = target.group->name};
    list.append(QVariantMap{{QStringLiteral("key"), target.key()},
                            {QStringLiteral("name"), target.name()},
                            {QStringLiteral("group"), target.group != nullptr},
                            {QStringLiteral("checked"), selection_.contains(target.key())},
                            {QStringLiteral("avatar"), avatarMap(avatar)}});
  }
  return list;
}

bool ForwardPageModel::allSelected() const {
  const QList<ForwardTarget> list = shown();
  // An empty list would satisfy all_of, so it is ruled out first.
  return !list.isEmpty() &&
         std::ranges::all_of(list, [this](const ForwardTarget& target) { return selection_.contains(target.key()); });
}

int ForwardPageModel::count() const { return static_cast<int>(chosen().size()); }

QStringList ForwardPageModel::countPieces() const {
  const QString text = t(QStringLiteral("已选 {p0} 个"));
  const qsizetype at = text.indexOf(QStringLiteral("{p0}"));
  // A translation without the placeholder still yields two pieces, the second one empty. Otherwise
  // the 4 below skips the length of "{p0}", giving "已选 " and " 个".
  if (at < 0) return {text, QString()};
  return {text.left(at), text.mid(at + 4)};
}

QString ForwardPageModel::sendLabel() const {
  return t(QStringLiteral("发送({p0})"), {{QStringLiteral("p0"), QString::number(count())}});
}

void ForwardPageModel::toggle(const QString& key) {
  if (sending_) return;
  if (!selection_.removeOne(key)) selection_.append(key);
  emit changed();
}

void ForwardPageModel::toggleAll() {
  if (sending_) return;
  // Decided before the loop, because the loop changes the ticks it depends on.
  const bool untick = allSelected();
  for (const ForwardTarget& target : shown()) {
    // Removing first keeps each key in the selection once. With A ticked and A and B shown, both
    // end up ticked; a second call clears both. Ticks outside the search stay as they are.
    selection_.removeAll(target.key());
    if (!untick) selection_.append(target.key());
  }
  emit changed();
}

void ForwardPageModel::send() { startDetached(sendNow(), QStringLiteral("forward page")); }

QCoro::Task<void> ForwardPageModel::sendNow() {
  if (!canSend()) co_return;
  // The page may be destroyed while the send is awaited, so members are touched afterwards only if
  // this pointer still holds.
  QPointer<ForwardPageModel> self(this);
  const QList<ForwardTarget> targets = chosen();
  TargetsByKind split = byKind(targets);
  // Set before the first await: canSend() then refuses a second send, and toggle() and toggleAll()
  // leave the ticks alone.
  sending_ = true;
  emit changed();
  ForwardOutcome outcome{.ownSend = static_cast<bool>(request_.ownSend)};
  std::exception_ptr failure;
  if (request_.ownSend) {
    Attempt<int> sent = co_await attempted(request_.ownSend(std::move(split.friends), std::move(split.groups)));
    failure = sent.failure;
    if (sent.value) outcome.failed = *sent.value;
    // Counted from targets, since the split lists have been moved away.
    outcome.sends = static_cast<int>(targets.size());
  } else {
    Attempt<AppState::ForwardResult> sent = co_await attempted(
        state_.forwardMessages(request_.account, request_.messages, std::move(split.groups), std::move(split.friends)));
    failure = sent.failure;
    if (sent.value && self) {
      outcome.failed = sent.value->failed;
      outcome.skipped = sent.value->skipped;
      outcome.noAuth = sent.value->noAuth;
      // Needs the message count from before the removal below. Five messages with one skipped,
      // sent to three destinations, make 12 sends.
      outcome.sends = static_cast<int>((request_.messages.size() - sent.value->skipped) * targets.size());
      // What is left to retry: the forwardable messages that missed a destination.
      const QList<models::Message>& delivered = sent.value->sent;
      request_.messages.removeIf([&](const models::Message& message) {
        return !message.canForward() || std::ranges::any_of(delivered, [&](const models::Message& done) {
                 return done.id() == message.id();
               });
      });
    }
  }
  if (!self) co_return;
  if (failure) {
    // Unlocks the page with its ticks kept, so the user can send again.
    sending_ = false;
    emit changed();
    showSnack(ui_, t(QStringLiteral("发送失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
    co_return;
  }
  outcome.lastError = state_.lastError();
  showSnack(ui_, forwardSentence(outcome));
  // Only a page opened with a list stays after a partial failure; its next send carries just the
  // messages left above. In other cases the page closes with true, even when some sends failed.
  if (outcome.failed > 0 && request_.list) {
    sending_ = false;
    emit changed();
    co_return;
  }
  finish(QVariant(true));
}

QCoro::Task<void> openForwardPage(AppState& state, WindowUiHost& ui, ForwardPageRequest request) {
  // The host is the model's Qt parent. The request is taken by value, so it lives in the coroutine
  // even when the caller starts it detached.
  co_await ui.show(new ForwardPageModel(state, ui, std::move(request), &ui));
}

// Both hooks hold state and ui by reference, so these must outlive the hooks and the pages they
// open.
ForwardHooks forwardPageHooks(AppState& state, WindowUiHost& ui) {
  return {
      .open =
          [&state, &ui](QObject*, AccountPtr account, models::Message message) {
            ForwardPageRequest request{.account = std::move(account), .messages = {std::move(message)}};
            startDetached(openForwardPage(state, ui, std::move(request)), QStringLiteral("forward page"));
          },
      .openAll =
          [&state, &ui](QObject*, AccountPtr account, QList<models::Message> messages) {
            ForwardPageRequest request{.account = std::move(account), .messages = std::move(messages), .list = true};
            startDetached(openForwardPage(state, ui, std::move(request)), QStringLiteral("forward page"));
          },
  };
}

}  // namespace velaro::app

#include "moc_forward_page_model.cpp"
