/*
 * Builds the models for the chat list, chat panes, broadcasts, multi-send details and group
 * drafts, along with the bundles of services the panes share. The factories need a current
 * sub-account; those for one item look it up by id there and return null if it is not found.
 * composerDevices must run before paneServices, which takes a pointer to its result. Cameras and
 * window helpers are created on first use and kept for later panes. On the phone, closing a
 * broadcast or a multi-send record pops its own key from mobilePages().
 */
#include "root/application_root.h"

#include <QPointer>

#include "screens/broadcast/broadcast_pane_model.h"
#include "screens/chat/chat_list_model.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/chat/chat_pane_model.h"
#include "screens/composer/window_send_confirm.h"
#include "screens/composer/window_voice_changer.h"
#include "screens/drafts/group_draft_pane_model.h"
#include "screens/home/home_model.h"
#include "screens/home/mobile_page_stack.h"
#include "screens/kit/window_ui_host.h"
#include "state/conversations/multi_send_rules.h"
#include "state/start_up.h"

namespace velaro::app {
namespace {

// The page goes when it is still on top; one the user left already stays gone.
void popPage(const QStringList& key) {
  MobilePageStack& pages = mobilePages();
  // The emptiness test must come first, because last() requires a non-empty list. The whole key is
  // compared: with broadcast b1 on top, the key for b2 pops nothing.
  if (!pages.keys().isEmpty() && pages.keys().last() == key) pages.pop();
}

}  // namespace

ChatListModel* ApplicationRoot::newChatList(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page) return nullptr;
  return handTo(new ChatListModel(*state_, *ui_, *clock_, *homeModel, state_->current()), page);
}

// A camera set in camera_ wins. Otherwise the machine's camera is created on the first call and
// kept, so later callers get a reference to the same object.
camera::Camera& ApplicationRoot::camera() {
  if (camera_) return *camera_;
  if (!machineCamera_) machineCamera_ = camera::machineCamera(*clock_);
  return *machineCamera_;
}

// Collects the devices a composer uses. The voice changer and send confirmation need a
// WindowUiHost; with any other host they are not created, and their pointers are null unless they
// were set before.
ComposerDevices ApplicationRoot::composerDevices() {
  auto* windowUi = dynamic_cast<WindowUiHost*>(ui_);
  // Both helpers stay in members because the returned struct carries only raw pointers to them.
  // The emptiness tests keep later panes from replacing objects that earlier panes may still point
  // to.
  if (!voiceChanger_ && windowUi) voiceChanger_ = WindowVoiceChanger::onPlatform(*windowUi, *channels_, *clock_);
  if (!sendConfirm_ && windowUi) sendConfirm_ = std::make_unique<WindowSendConfirm>(*windowUi);
  return ComposerDevices{.picker = filePicker_,
                         .clipboard = clipboard_,
                         .clock = *clock_,
                         .voiceChanger = voiceChanger_.get(),
                         .sendConfirm = sendConfirm_.get(),
                         .camera = &camera()};
}

// Callers check chatSheets() beforehand, since it is dereferenced here. The devices pointer is
// stored as given; both factories in this file pass the address of a local, so it is valid only
// until they return.
PaneServices ApplicationRoot::paneServices(ComposerDevices* devices) {
  return PaneServices{.state = *state_,
                      .clock = *clock_,
                      .ui = *ui_,
                      .sheets = *chatSheets(),
                      .outbox = outbox_ ? *outbox_ : state_->outbox(),
                      .menus = messageMenus(),
                      .clipboard = clipboard_,
                      .channels = *channels_,
                      .saveDialog = saveDialog_,
                      .devices = devices,
                      .browser = browser_,
                      .linkMeta = &state_->periphery().previews,
                      .viewer = mediaViewers(),
                      // The phone opens an album as a page; the desktop's tiles open the viewer.
                      .albums = presentation_ == Mobile ? albumPages_.get() : nullptr,
                      .fileViewers = fileViewers_.get(),
                      .screen = application_ ? &application_->secureScreen : nullptr,
                      .locations = locationViewer(),
                      .placePicker = locationChooser(),
                      .cards = cardDialogs_.get(),
                      .notes = receivedNotes_.get()};
}

ChatPaneModel* ApplicationRoot::newChatPane(const QString& sid, const QString& noticeId, QObject* page) {
  if (!state_ || !state_->current() || !page || !chatSheets()) return nullptr;
  ComposerDevices devices = composerDevices();
  const ChatPaneServices services{.pane = paneServices(&devices), .calls = *callPages_};
  for (const FriendPtr& contact : state_->current()->friends) {
    // Contacts are matched by sid within the current sub-account only; a sid from another
    // sub-account ends in the null return below.
    if (contact->sid == sid)
      return handTo(new ChatPaneModel(services, state_->current(), contact, noticeId), page);
  }
  return nullptr;
}

BroadcastPaneModel* ApplicationRoot::newBroadcastPane(QObject* home, const QString& broadcastId, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page || !chatSheets()) return nullptr;
  // The broadcast is copied, so the pane is built from a value and not from a reference into the
  // account's list. The loop does not stop at a match, so if an id occurred twice the later entry
  // would be used.
  std::optional<models::Broadcast> broadcast;
  for (const models::Broadcast& held : state_->current()->broadcasts) {
    if (held.id == broadcastId) broadcast = held;
  }
  // A broadcast that is not in the account's list can still open if it is the last opened one and
  // its id matches.
  if (!broadcast && lastOpenedBroadcast() && lastOpenedBroadcast()->id == broadcastId) broadcast = lastOpenedBroadcast();
  if (!broadcast) return nullptr;
  ComposerDevices devices = composerDevices();
  // The pane may outlive the home. The QPointer then turns null and closing does nothing.
  QPointer<HomeModel> target(homeModel);
  std::function<void()> closePane = [target] {
    if (target) target->close();
  };
  // On the phone, closing concerns the page stack instead of the home. The key must equal the one
  // the page was pushed with, or popPage leaves the page in place.
  if (presentation_ == Mobile) closePane = [key = QStringList{QStringLiteral("broadcast"), broadcastId}] { popPage(key); };
  const ChatPaneServices services{.pane = paneServices(&devices), .calls = *callPages_};
  auto* pane = new BroadcastPaneModel(services, state_->current(), *broadcast, closePane);
  if (presentation_ == Mobile) {
    pane->showRecordsWith([broadcastId](const QString& recordId) {
      mobilePages().push({QStringLiteral("multi-send"), broadcastId, recordId});
    });
  }
  return handTo(pane, page);
}

MultiSendDetailListModel* ApplicationRoot::newMobileMultiSendDetail(const QString& recordId, QObject* page) {
  if (!state_ || !state_->current() || !page) return nullptr;
  const models::MultiSend* record = findMultiSend(*state_->current(), recordId);
  if (!record) return nullptr;
  const MultiSendDetailListModel::Services services{.state = *state_, .ui = *ui_, .clock = *clock_};
  // This must equal the key pushed by the broadcast pane above. Record r1 of broadcast b1 gives
  // multi-send, b1, r1 in both places; a different order or a missing part would keep the page
  // from closing.
  const QStringList key{QStringLiteral("multi-send"), record->broadcast, recordId};
  return handTo(new MultiSendDetailListModel(services, state_->current(), *record, [key] { popPage(key); }), page);
}

GroupDraftPaneModel* ApplicationRoot::newDraftPane(QObject* home, const QString& draftId, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page) return nullptr;
  for (const models::GroupDraft& draft : state_->current()->groupDrafts) {
    // The draft is looked up by id among the current sub-account's group drafts, so an id that is
    // no longer there gives null.
    if (draft.id == draftId) {
      const DraftPaneServices services{.state = *state_, .ui = *ui_, .clock = *clock_, .home = *homeModel};
      return handTo(new GroupDraftPaneModel(services, state_->current(), draft), page);
    }
  }
  return nullptr;
}

}  // namespace velaro::app
