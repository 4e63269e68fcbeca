/*
 * Creates the desktop and phone homes and the models for account switching, contacts, friend info,
 * requests, adding friends and the user's own QR code. Building a home also records it in home_
 * and sets up its request notices and, with a window UI, its picker flows; the phone home replaces
 * some global hooks as well. Models tied to a page go through handTo, those without one through
 * handOut. The friend info factories differ only in the FriendInfoPlace they pass to friendInfo,
 * which does the checks and the lookup. Service bundles that cannot be filled come back as
 * nullopt.
 */
#include "root/application_root.h"

#include <QPointer>

#include "mobile/add_friend/add_friend_screen_model.h"
#include "mobile/calls/new_call_page_model.h"
#include "mobile/forward/forward_page_model.h"
#include "mobile/mobile_home_model.h"
#include "mobile/pickers/contact_pick_model.h"
#include "qr_reading/gst_qr_frame_source.h"
#include "runtime/detached.h"
#include "screens/add_friend/add_friend_pane_model.h"
#include "screens/add_friend/my_qr_model.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/chat/chat_pane_model.h"
#include "screens/chat/new_chat_flows.h"
#include "screens/contacts/contact_list_model.h"
#include "screens/group/group_pane_model.h"
#include "screens/contacts/request_notices.h"
#include "screens/home/account_switcher_model.h"
#include "screens/home/home_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/pickers/home_picker_flows.h"
#include "screens/requests/disconnected_page_model.h"
#include "screens/requests/requests_page_model.h"

namespace velaro::app {
// Takes no page, so the model leaves through handOut. Only the state is required: without a UI the
// home is still built, just without request notices and picker flows.
HomeModel* ApplicationRoot::newHome() {
  if (!state_) return nullptr;
  auto* home = new HomeModel(*state_);
  home_ = home;
  new HomeChatPages(*home);
  if (ui_) new RequestNotices(*state_, *ui_, home);
  // The picker flows need real windows, so any other kind of UI host goes without them.
  if (auto* windowUi = dynamic_cast<WindowUiHost*>(ui_)) new HomePickerFlows(*home, *state_, *windowUi, *callPages_, *groupCallLayer_);
  return handOut(home);
}

HomeModel* ApplicationRoot::home() const { return home_; }

MobileHomeModel* ApplicationRoot::newMobileHome(QObject* page) {
  if (!state_ || !page) return nullptr;
  // Created once and kept, so a home built later reuses the same push object. The model receives
  // only a raw pointer to it.
  if (!homePush_) homePush_ = std::make_unique<ServiceHomePush>(state_->periphery().push);
  auto* mobile = new MobileHomeModel({.state = *state_,
                                      .clock = *clock_,
                                      .push = homePush_.get(),
                                      .display = preferences_ ? &preferences_->display : nullptr});
  // Records the HomeModel inside the phone's home, so home() returns the same type on both
  // presentations.
  home_ = &mobile->home();
  if (ui_) new RequestNotices(*state_, *ui_, mobile);
  if (auto* windowUi = dynamic_cast<WindowUiHost*>(ui_)) {
    // The extra last argument, absent on the desktop, makes the flows pick contacts through the
    // phone's own picker.
    new HomePickerFlows(mobile->home(), *state_, *windowUi, *callPages_, *groupCallLayer_,
                        [windowUi](ContactPickRequest request) { return pickContacts(*windowUi, std::move(request)); });
    forwardHooks() = forwardPageHooks(*state_, *windowUi);  // the flows put them back when the home goes
    windowUi->showDialogsAmong(mobilePages(), *mobile, [this] {
      // A layer covers the pages only while it has a page that is not minimized; a null layer
      // counts as not covering. With a minimized direct call and no group call the answer is
      // false, and restoring the call makes it true. It is evaluated on each call, so it follows
      // the current state.
      const auto covers = [](const CallPageLayer* layer) { return layer && layer->page() && !layer->minimized(); };
      return covers(callPages_.get()) || covers(groupCallLayer_.get());
    });
    // The phone places new calls from a page of its own.
    QPointer<HomeModel> homeModel(&mobile->home());
    // Replaces the global hook. Its first argument is ignored in favour of the home captured here,
    // which is held weakly because the hook can be called after that home has gone.
    newChatFlows().newCall = [this, homeModel](QObject*, AccountPtr account, bool video) {
      // The hook is an ordinary function and cannot await, so the coroutine is started detached
      // and the caller does not wait for the page.
      startDetached(openNewCall(*state_, *ui_, homeModel, std::move(account), video), QStringLiteral("new call page"));
    };
  }
  return handTo(mobile, page);
}

AccountSwitcherModel* ApplicationRoot::newAccountSwitcher() {
  return state_ ? handOut(new AccountSwitcherModel(*state_)) : nullptr;
}

AddAccountModel* ApplicationRoot::newAddAccount() {
  // Adding an account needs the master, whereas the switcher above needs only the state.
  return state_ && state_->master() ? handOut(new AddAccountModel(*state_, *ui_, state_->master())) : nullptr;
}

ContactListModel* ApplicationRoot::newContacts(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page) return nullptr;
  return handTo(new ContactListModel(*state_, *ui_, *clock_, *homeModel, state_->current()), page);
}

ContactListModel* ApplicationRoot::newMobileContacts(QObject* home, QObject* page, ContactLayout layout) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page) return nullptr;
  // Differs from newContacts only in passing the layout explicitly.
  return handTo(new ContactListModel(*state_, *ui_, *clock_, *homeModel, state_->current(), layout), page);
}

FriendInfoModel* ApplicationRoot::newFriendInfo(QObject* home, const QString& sid, QObject* page) {
  return friendInfo(home, sid, {}, page);
}

// The pane's real type decides how the panel closes and whether the contact counts as opened from
// a chat. A group pane is tried first, then a chat pane; any other object gives null.
FriendInfoModel* ApplicationRoot::newPanelFriendInfo(QObject* home, const QString& sid, QObject* pane, QObject* page) {
  if (QPointer<GroupPaneModel> group = qobject_cast<GroupPaneModel*>(pane)) {
    // The pane is captured weakly: closing after it has been destroyed does nothing.
    const auto closePanel = [group] {
      if (group) group->closeSidePage();
    };
    return friendInfo(home, sid, {.fromChat = false, .onClose = closePanel}, page);
  }
  QPointer<ChatPaneModel> chat = qobject_cast<ChatPaneModel*>(pane);
  if (!chat) return nullptr;
  const auto closePanel = [chat] {
    if (chat) chat->closeInfo();
  };
  return friendInfo(home, sid, {.fromChat = true, .onClose = closePanel}, page);
}

FriendInfoModel* ApplicationRoot::newMobileFriendInfo(QObject* home, const QString& sid, QObject* page) {
  const QList<QStringList>& keys = mobilePages().keys();
  // Looks at the page below the top one, so it relies on the info page already being on the stack.
  // With chat, s1 below the info page for s1 the result is true; a chat key with a non-empty third
  // part, or another sid, gives false. The size test guards the index, and value() returns an
  // empty string for a missing part.
  const bool fromChat = keys.size() >= 2 && keys[keys.size() - 2].value(0) == u"chat" &&
                        keys[keys.size() - 2].value(1) == sid && keys[keys.size() - 2].value(2).isEmpty();
  // Two ways out: onClose pops just this page, while leave clears the whole stack.
  return friendInfo(home, sid,
                    {.fromChat = fromChat,
                     .onClose = [] { mobilePages().pop(); },
                     .leave = [] { mobilePages().clear(); }},
                    page);
}

// Common end of the three factories above. The place is moved only for the matching contact, right
// before returning, so the loop never reuses it. An unknown sid gives null.
FriendInfoModel* ApplicationRoot::friendInfo(QObject* home, const QString& sid, FriendInfoPlace place, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel || !page || !reporter_ || !avatarEditor_) return nullptr;
  for (const FriendPtr& contact : state_->current()->friends) {
    if (contact->sid != sid) continue;
    const FriendInfoServices services{
        .actions = {.state = *state_, .ui = *ui_, .calls = *callPages_, .reports = *reporter_},
        .avatars = *avatarEditor_,
        .home = *homeModel};
    return handTo(new FriendInfoModel(services, state_->current(), contact, std::move(place)), page);
  }
  return nullptr;
}

// A filled result also guarantees a current sub-account, which both callers below rely on when
// they pass state_->current().
std::optional<RequestPageServices> ApplicationRoot::requestPageServices() {
  if (!state_ || !state_->current() || !cardDialogs_ || !reporter_) return std::nullopt;
  return RequestPageServices{
      .state = *state_, .ui = *ui_, .clock = *clock_, .dialogs = *cardDialogs_, .reports = *reporter_};
}

RequestsPageModel* ApplicationRoot::newRequestsPage(QObject* page, bool phone) {
  const std::optional<RequestPageServices> services = requestPageServices();
  if (!services || !page) return nullptr;
  return handTo(new RequestsPageModel(*services, state_->current(), phone), page);
}

DisconnectedPageModel* ApplicationRoot::newDisconnectedPage(QObject* page) {
  const std::optional<RequestPageServices> services = requestPageServices();
  if (!services || !page) return nullptr;
  return handTo(new DisconnectedPageModel(*services, state_->current()), page);
}

// The page is not checked here, so callers test it themselves. A filled result proves that the
// home has the right type and a sub-account is current.
std::optional<AddFriendServices> ApplicationRoot::addFriendServices(QObject* home) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current() || !homeModel) return std::nullopt;
  return AddFriendServices{.state = *state_,
                           .ui = *ui_,
                           .clock = *clock_,
                           .home = *homeModel,
                           .clipboard = clipboard_,
                           .picker = filePicker_,
                           .qrReader = qrReader_};
}

AddFriendPaneModel* ApplicationRoot::newAddFriend(QObject* home, QObject* page) {
  const std::optional<AddFriendServices> services = addFriendServices(home);
  if (!services || !page) return nullptr;
  // Asked only once all checks have passed. When there is an invite for this home and account, its
  // link and username go to the constructor; otherwise the pane starts without them.
  const std::optional<CardInvite> invite = cardAddFriend_.inviteFor(services->home, state_->current());
  auto* model = invite ? new AddFriendPaneModel(*services, state_->current(), invite->link, invite->cardUsername)
                       : new AddFriendPaneModel(*services, state_->current());
  return handTo(model, page);
}

// Works like camera(): a scanner set from outside wins, and otherwise one machine scanner is
// created on first use and shared by the add-friend screen and the phone's move-in page.
QrCameraScanner& ApplicationRoot::qrScanner() {
  if (qrScanner_) return *qrScanner_;
  if (!machineQrScanner_) machineQrScanner_ = machineQrScanner(*clock_);
  return *machineQrScanner_;
}

AddFriendScreenModel* ApplicationRoot::newAddFriendScreen(QObject* home, QObject* page) {
  const std::optional<AddFriendServices> services = addFriendServices(home);
  if (!services || !page) return nullptr;
  const std::optional<CardInvite> invite = cardAddFriend_.inviteFor(services->home, state_->current());
  // The same invite handling as in newAddFriend, with the shared scanner passed in both cases.
  auto* model = invite ? new AddFriendScreenModel(*services, qrScanner(), state_->current(), invite->link,
                                                  invite->cardUsername)
                       : new AddFriendScreenModel(*services, qrScanner(), state_->current());
  return handTo(model, page);
}

MyQrModel* ApplicationRoot::newMyQr(bool embedded, QObject* page) {
  if (!state_ || !state_->current() || !page) return nullptr;
  const MyQrServices services{
      .state = *state_, .ui = *ui_, .clock = *clock_, .clipboard = clipboard_, .saveDialog = saveDialog_};
  return handTo(new MyQrModel(services, state_->current(), embedded), page);
}

}  // namespace velaro::app
