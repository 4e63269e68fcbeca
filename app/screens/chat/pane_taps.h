#pragma once

#include <QList>
#include <QObject>
#include <functional>

#include "chat/open_link.h"
#include "places/location_viewer.h"
#include "runtime/detached.h"
#include "screens/bubble/message_bubble_model.h"
#include "screens/cards/contact_card_viewer.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/pane_services.h"

// What every conversation pane does alike with its bubbles and pins, over
// its own actions (a 1:1 chat's or a group's, which share these names).
namespace velaro::app {

// Where a bubble's addresses, places and contact cards open.
struct BubbleOpeners {
  UiHost& ui;
  UrlLauncher& browser;
  LocationViewer* locations;  // none: places open nothing
  ContactCardViewer* cards;   // none: cards do not open
  notes::NoteViewer* notes;   // none: notes do not open
  AccountPtr account;
  // Where the message's authorised link leads.
  std::function<chat::LinkResolver(const models::Message&)> resolverFor;
};

// The openers of a pane's services for the account's messages.
BubbleOpeners paneOpeners(const PaneServices& services, AccountPtr account,
                          std::function<chat::LinkResolver(const models::Message&)> resolverFor);

// An address in a text, a link message, a place, a contact card and a note open
// where the openers say; the context is what the openings ask from.
void sendOpenTaps(MessageBubbleModel& bubble, BubbleOpeners openers, QObject* context);

// A quote jumps to the quoted message; a PIN message, a picture or video
// and an album item open through the actions.
template <class Actions>
void sendBubbleTaps(MessageBubbleModel& bubble, Actions& actions, MessageListModel& list, QObject* context) {
  MessageBubbleModel* source = &bubble;
  QObject::connect(source, &MessageBubbleModel::quoteTapped, context,
                   [&list, source] { list.jumpTo(source->input().message.reply()); });
  QObject::connect(source, &MessageBubbleModel::openPinRequested, context, [&actions, source] {
    startDetached(actions.openPin(source->input().message), QStringLiteral("open PIN message"));
  });
  QObject::connect(source, &MessageBubbleModel::openMediaRequested, context, [&actions, source] {
    startDetached(actions.openMedia(source->input().message), QStringLiteral("open media"));
  });
  QObject::connect(source, &MessageBubbleModel::albumItemOpened, context, [&actions, source](int index) {
    const QList<models::Message>& album = source->input().album;
    if (index < 0 || index >= album.size()) return;
    if constexpr (requires { actions.openAlbum(album, index); }) {
      if (actions.albums) {
        startDetached(actions.openAlbum(album, index), QStringLiteral("open album"));
        return;
      }
    }
    startDetached(actions.openMedia(album[index]), QStringLiteral("open album item"));
  });
}

// A tap on the line under a refused text sends it again.
void sendRetryTaps(MessageBubbleModel& bubble, AppState& state, AccountPtr account, QObject* context);

// All of the above, as a 1:1 or a group pane hands its bubbles over.
template <class Actions>
void sendPaneTaps(MessageBubbleModel& bubble, Actions& actions, MessageListModel& list, AppState& state,
                  const BubbleOpeners& openers, QObject* context) {
  sendBubbleTaps(bubble, actions, list, context);
  sendRetryTaps(bubble, state, openers.account, context);
  sendOpenTaps(bubble, openers, context);
}

// The pinned bar's unpin of one of the thread's messages.
template <class Actions>
void unpinIn(Actions& actions, const models::Thread& thread, const QString& id) {
  if (const models::Message* message = thread.find(id)) {
    startDetached(actions.pinMessage(*message, false), QStringLiteral("unpin"));
  }
}

}  // namespace velaro::app
