/*
 * Connects a bubble's tap signals to the viewers, the browser and the retry of refused texts. The
 * handlers read the bubble's input at the moment of the tap, so they act on the message it holds
 * then. The context is the receiver of each connection, so Qt drops the connections once the
 * bubble or the context is destroyed, while work already started carries on detached.
 */
#include "screens/chat/pane_taps.h"

#include <QPointer>

namespace velaro::app {
namespace {

// The bubble shows its spinner until the note shows or its failure was told.
QCoro::Task<void> openNoteOf(std::shared_ptr<BubbleOpeners> openers, QPointer<MessageBubbleModel> bubble,
                             QPointer<QObject> screen) {
  // QCoro runs a task at once up to its first suspension, so the bubble still exists here. The
  // message is copied because the bubble may change or vanish while the note is open.
  const models::Message message = bubble->input().message;
  // Leaving before the spinner is switched on means there is nothing to switch off.
  if (!openers->notes || !message.media()) co_return;
  bubble->setNoteOpening(true);
  co_await openers->notes->showNote(openers->account, message.id(), *message.media(), screen);
  // The bubble may have been destroyed during the wait, in which case the QPointer is null.
  if (bubble) bubble->setNoteOpening(false);
}

}  // namespace

BubbleOpeners paneOpeners(const PaneServices& services, AccountPtr account,
                          std::function<chat::LinkResolver(const models::Message&)> resolverFor) {
  return {.ui = services.ui,
          .browser = services.browser,
          .locations = services.locations,
          .cards = services.cards,
          .notes = services.notes,
          .account = std::move(account),
          .resolverFor = std::move(resolverFor)};
}

void sendOpenTaps(MessageBubbleModel& bubble, BubbleOpeners openers, QObject* context) {
  MessageBubbleModel* source = &bubble;
  // The handlers share one copy of the openers, and a note being opened holds it as well, so it
  // stays alive after the connections are gone. The ui and browser inside are references and must
  // outlive all of that.
  auto shared = std::make_shared<BubbleOpeners>(std::move(openers));
  QObject::connect(source, &MessageBubbleModel::openAddressRequested, context,
                   [shared, context](const QString& address) {
                     startDetached(chat::openLink(shared->ui, shared->browser, context, {.address = address}),
                                   QStringLiteral("open link"));
                   });
  QObject::connect(source, &MessageBubbleModel::openLinkRequested, context, [shared, source, context] {
    // An authorised link opens where the state resolves it for this message.
    const models::Message& message = source->input().message;
    // The resolver callback must be set, because calling an empty std::function throws.
    chat::LinkOpening opening{.address = message.text().trimmed(), .resolve = shared->resolverFor(message)};
    startDetached(chat::openLink(shared->ui, shared->browser, context, std::move(opening)),
                  QStringLiteral("open link"));
  });
  QObject::connect(source, &MessageBubbleModel::openLocationRequested, context, [shared, source] {
    const std::optional<LocationInfo>& place = source->input().message.location();
    if (shared->locations && place)
      startDetached(shared->locations->showLocation(*place), QStringLiteral("open location"));
  });
  QObject::connect(source, &MessageBubbleModel::openNoteRequested, context, [shared, source, context] {
    startDetached(openNoteOf(shared, source, context), QStringLiteral("open note"));
  });
  QObject::connect(source, &MessageBubbleModel::showCardRequested, context, [shared, source] {
    const models::Message& message = source->input().message;
    // Only a card someone sent here may be asked for without an invitation.
    if (shared->cards && message.card())
      startDetached(shared->cards->showCard(shared->account, *message.card(), !message.out()),
                    QStringLiteral("show card"));
  });
}

void sendRetryTaps(MessageBubbleModel& bubble, AppState& state, AccountPtr account, QObject* context) {
  MessageBubbleModel* source = &bubble;
  QObject::connect(source, &MessageBubbleModel::footerTapped, context, [&state, account, source] {
    const QString id = source->input().message.id();
    // The kept text is looked up at the tap, not when connecting. A message with no kept text, or
    // one that has not been refused, is left alone, so tapping its footer does not send it again.
    const std::optional<UnsentText> kept = state.pendingText(*account, id);
    if (kept && !kept->refusal.isEmpty()) startDetached(state.retryUnsent(account, id), QStringLiteral("retry text"));
  });
}

}  // namespace velaro::app
