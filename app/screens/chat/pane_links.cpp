/*
 * Acts on what the user picks in a conversation's link list. The picked value is decoded into
 * opening, forwarding or deleting an address; opening and deleting run detached and may still be
 * going when choose returns. Messages are fetched through the pane's callback whenever they are
 * needed, so no copy here can go stale.
 */
#include "screens/chat/pane_links.h"

#include <QPointer>

#include "forwarding/forward_targets.h"
#include "runtime/detached.h"

namespace velaro::app {

namespace {

// One after another, until the asking pane went.
QCoro::Task<void> deleteEach(QPointer<QObject> context, AppState& state, AccountPtr account, ThreadPtr thread,
                             QList<models::Message> messages) {
  for (const models::Message& message : messages) {
    QList<models::Message> one{message};
    // One message goes per call so that the check below can run between deletions. If the context
    // goes during the first of three, the other two stay.
    co_await state.deleteMessagesLocal(account, thread, std::move(one));
    if (!context) co_return;
  }
}

}  // namespace

PaneLinks::PaneLinks(LinkMetaCache* meta, AppState& state, UiHost& ui, UrlLauncher& browser, Clock& clock,
                     Thread thread)
    : state_(state),
      ui_(ui),
      browser_(browser),
      clock_(clock),
      thread_(std::move(thread)),
      list_(meta ? std::make_unique<chat::ChatLinksListModel>(*meta) : nullptr) {}

void PaneLinks::reload() {
  if (list_) list_->reload(thread_.messages());
}

void PaneLinks::choose(const QString& value, QObject* context) {
  const chat::LinkMenuChoice choice = chat::readLinkMenuValue(value);
  switch (choice.kind) {
    case chat::LinkMenuChoice::open: {
      // Picking the address in the list is the user's yes; no second question.
      chat::LinkOpening opening{.address = choice.address, .confirm = false, .resolve = resolverOf(choice.address)};
      startDetached(chat::openLink(ui_, browser_, context, std::move(opening)), QStringLiteral("open link"));
      break;
    }
    case chat::LinkMenuChoice::forward:
      thread_.forward(linkForwardMessage(choice.address, models::timeFromMilliseconds(clock_.nowMs())));
      break;
    case chat::LinkMenuChoice::remove: {
      QPointer<QObject> asking(context);
      // The deletion can start after this object is gone, so the lambda copies the account and
      // thread instead of capturing this. The state is held by reference and must outlive it.
      chat::DeleteMessages remove = [asking, &state = state_, account = thread_.account,
                                     thread = thread_.thread](QList<models::Message> messages) {
        return deleteEach(asking, state, account, thread, std::move(messages));
      };
      startDetached(chat::confirmDeleteLink(ui_, thread_.messages(), choice.address, std::move(remove)),
                    QStringLiteral("delete link"));
      break;
    }
  }
}

chat::LinkResolver PaneLinks::resolverOf(const QString& address) const {
  const QList<models::Message> shown = thread_.messages();
  // The messages come oldest first, so walking backwards meets the newest match first.
  for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
    // The trimmed text must be the address and nothing else; an address inside a longer sentence
    // does not match.
    if (it->out() || !it->linkAuth() || it->text().trimmed() != address) continue;
    return thread_.resolverFor(*it);
  }
  // No message matched, so the opening gets an empty resolver.
  return {};
}

}  // namespace velaro::app
