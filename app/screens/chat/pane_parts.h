#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "chat/message_tests.h"
#include "forwarding/forward_hooks.h"
#include "l10n/localisation.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/pane_services.h"
#include "screens/chat/pane_taps.h"
#include "screens/chat/pane_voice.h"
#include "screens/chat/pinned_bar_model.h"

// What the conversation panes set up alike over their own actions (a 1:1
// chat's, a group's, or a broadcast's chat with one member, which share
// these names).
namespace velaro::app {

// Copying goes to the clipboard, forwarding to the window's picker, saving
// to the save dialog and pictures to the media viewer.
template <class Actions>
void givePaneHooks(Actions& actions, const PaneServices& services, QObject* pane, const AccountPtr& account,
                   const media::SaveTargetPicker& pickSaveTarget) {
  actions.copyText = [&clipboard = services.clipboard](const QString& text) { clipboard.setText(text); };
  actions.forward = [pane, account](const models::Message& message) { forwardHooks().open(pane, account, message); };
  actions.forwardAll = [pane, account](const QList<models::Message>& album) {
    forwardHooks().openAll(pane, account, album);
  };
  actions.saveTarget = pickSaveTarget;
  actions.viewer = services.viewer;
  if constexpr (requires { actions.albums; }) actions.albums = services.albums;
}

// The message list's files are saved through the dialogs, its cards open
// while the window shows them, and its voice clips play one at a time.
inline void setUpPaneList(MessageListModel& list, const PaneServices& services, PaneVoice& voice,
                          const AccountPtr& account, const media::SaveTargetPicker& pickSaveTarget) {
  list.setFileDialogs(&services.ui, pickSaveTarget, services.fileViewers);
  list.setCardTaps(services.cards != nullptr);
  list.setVoice(&voice.playback(), [&state = services.state, account](MediaInfo media) {
    return state.openMedia(account, std::move(media));
  });
}

// The composer's "位置": the window's place picker, then the pane's own send.
// The pane holds both the composer and the actions.
template <class Actions>
void offerPlaces(ComposerModel& composer, const PaneServices& services, Actions& actions) {
  LocationChooser* chooser = services.placePicker;
  if (!chooser) return;
  composer.offerLocation([chooser] { return chooser->pickLocation(); },
                         [&actions](LocationInfo location, bool pin) {
                           return actions.sendLocation(std::move(location), pin);
                         });
}

// The pinned bar jumps to a message and unpins one of the thread's; the
// list's scroll requests go on to the view.
template <class Pane, class Actions>
void connectPins(Pane* pane, PinnedBarModel& pinned, MessageListModel& list, Actions& actions,
                 const models::Thread& thread) {
  QObject::connect(&pinned, &PinnedBarModel::jump, pane, &Pane::jumpTo);
  QObject::connect(&pinned, &PinnedBarModel::unpin, pane,
                   [&actions, &thread](const QString& id) { unpinIn(actions, thread, id); });
  QObject::connect(&list, &MessageListModel::scrollRequested, pane, &Pane::jumpRequested);
}

// The reply bar's title, "回复 …" with who wrote the message replied to, and
// its summary; both empty while not replying.
template <class Actions>
QString replyTitleOf(const Actions& actions) {
  const std::optional<models::Message>& target = actions.replying();
  if (!target) return {};
  return t(QStringLiteral("回复 {p0}"), {{QStringLiteral("p0"), actions.replySender(&*target)}});
}

template <class Actions>
QString replySummaryOf(const Actions& actions) {
  const std::optional<models::Message>& target = actions.replying();
  return target ? chat::replySummary(&*target) : QString();
}

// The reply bar's picture of a quoted image or video: its kind and its
// thumbnail (possibly empty); empty for anything else.
template <class Actions>
QVariantMap replyMediaOf(const Actions& actions) {
  const std::optional<models::Message>& target = actions.replying();
  const std::optional<MediaInfo> media = target ? chat::replyMedia(&*target) : std::nullopt;
  if (!media || (media->kind != u"image" && media->kind != u"video")) return {};
  return {{QStringLiteral("kind"), media->kind}, {QStringLiteral("thumb"), media->thumb}};
}

}  // namespace velaro::app
