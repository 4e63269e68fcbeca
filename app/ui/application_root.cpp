/*
 * Runs the application's start-up, decides which page the root QML shows, and makes the view
 * models for it. componentComplete launches start, which awaits startUp, stores the Application
 * and calls setPreferences and attach; from then on a state listener keeps page_ up to date. QML
 * asks for models through the factory methods, which return null while something they need is
 * missing. Models leave in two ways: handOut gives them to the JavaScript collector, handTo ties
 * them to a page object. They use the state, so the Application must outlive them, which the
 * destructor arranges.
 */
#include "ui/application_root.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>

#include "desktop/account/account_info_model.h"
#include "desktop/account/blacklist_list_model.h"
#include "desktop/account/mnemonic_page_model.h"
#include "desktop/account/move_in_model.h"
#include "desktop/account/move_out_flow.h"
#include "desktop/add_friend/add_friend_pane_model.h"
#include "desktop/add_friend/my_qr_model.h"
#include "desktop/broadcast/broadcast_pane_model.h"
#include "desktop/backup/backup_pages.h"
#include "desktop/bubble/desktop_message_menu.h"
#include "desktop/chat/chat_list_model.h"
#include "desktop/chat/chat_page_hooks.h"
#include "desktop/chat/chat_pane_model.h"
#include "desktop/composer/desktop_chat_sheets.h"
#include "desktop/contacts/contact_list_model.h"
#include "desktop/composer/desktop_send_confirm.h"
#include "desktop/composer/desktop_voice_changer.h"
#include "desktop/desktop_ui_host.h"
#include "desktop/drafts/group_draft_pane_model.h"
#include "desktop/group_info/desktop_group_info_model.h"
#include "desktop/group_info/desktop_member_info_model.h"
#include "desktop/group_proposals/desktop_group_proposals_model.h"
#include "desktop/group/group_pane_model.h"
#include "desktop/home/account_switcher_model.h"
#include "desktop/home/home_model.h"
#include "desktop/onboarding/import_model.h"
#include "desktop/onboarding/quick_create_model.h"
#include "desktop/onboarding/record_mnemonic_model.h"
#include "desktop/onboarding/welcome_model.h"
#include "desktop/pickers/desktop_pickers.h"
#include "desktop/pickers/home_picker_flows.h"
#include "desktop/requests/disconnected_page_model.h"
#include "desktop/requests/requests_page_model.h"
#include "desktop/settings/settings_list_model.h"
#include "desktop/settings/settings_pages.h"
#include "desktop/settings/text_size_dialog_model.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "state/my_card.h"
#include "state/start_up.h"
#include "ui/host_handover.h"

namespace velaro::app {

ApplicationRoot::ApplicationRoot(QObject* parent) : QObject(parent) {}

ApplicationRoot::~ApplicationRoot() {
  // The listener lambda captures this, so the state must not call it after this object is gone.
  if (state_ && listener_ >= 0) state_->removeListener(listener_);
  // The view goes before its engine, whose collector then deletes the view
  // models QML owns; they use the state until then, so it goes last.
  if (QQmlEngine* engine = qmlEngine(this); engine && application_) {
    // The connection has no context object: bound to this, it would be cut when this object dies,
    // and the Application would not be deleted. Without an engine, application_ goes with the
    // other members.
    Application* running = application_.release();
    connect(engine, &QObject::destroyed, [running] { delete running; });
  }
}

// Without an engine or launch settings nothing is started; state_ is then set only if attach is
// called some other way.
void ApplicationRoot::componentComplete() {
  QQmlEngine* engine = qmlEngine(this);
  if (!engine) return;
  if (!handedOverLaunchSettings(*engine)) return;
  startDetached(start(), QStringLiteral("start-up"));
}

QCoro::Task<void> ApplicationRoot::start() {
  QQmlEngine* engine = qmlEngine(this);
  // Dereferenced without a check: componentComplete has made sure of the engine and the settings
  // before it calls this.
  const LaunchSettings settings = *handedOverLaunchSettings(*engine);
  HostChannels* host = handedOverHostChannels(*engine);
  // Without a host channels_ keeps its earlier value, and the options fall back on noHost_.
  if (host) channels_ = host;
  QPointer<ApplicationRoot> alive(this);
  StartUpOptions options{.relay = RelayEndpoint{.host = settings.relayHost, .caFile = settings.relayCaFile},
                         .host = host ? *host : noHost_,
                         .dataFolder = settings.dataFolder,
                         .secretStore = {},
                         .clock = nullptr,
                         .connectivity = {}};
  std::unique_ptr<Application> application;
  std::exception_ptr failure;
  try {
    application = co_await startUp(std::move(options));
  } catch (...) {
    // Held back until alive has been checked, because failure_ and page_ are members of an object
    // that may be gone by now.
    failure = std::current_exception();
  }
  // The root was deleted during start-up: no member may be touched, and an Application that did
  // start is deleted with the local pointer.
  if (!alive) co_return;
  if (failure) {
    failure_ = errorText(failure);
    qCritical().noquote() << "start-up failed:" << failure_;
    page_ = Failed;
    emit pageChanged();
    co_return;
  }
  application_ = std::move(application);
  // Language and preferences come before attach, because attach can switch page_ and make QML ask
  // for models at once, and those for the settings need preferences_. With no chosen language the
  // current one stays.
  if (const std::optional<Lang> chosen = application_->language.chosenLang()) setCurrentLang(*chosen);
  qtTranslations_ = std::make_unique<QtTranslations>(application_->language.langChanged());
  setPreferences({application_->language, application_->display, application_->secureScreen});
  attach(*application_->state, DesktopUiHost::of(*engine));

  // The window closing ends the process only after the final save.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  connect(qGuiApp, &QGuiApplication::lastWindowClosed, this,
          [this] { startDetached(closeAndQuit(), QStringLiteral("closing")); });
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState lifecycle) {
    if (!state_) return;
    // Inactive and Hidden only save; Suspended starts the save and then onPause; Active starts
    // onResume. All run detached, so the handler does not wait for them.
    if (lifecycle == Qt::ApplicationInactive || lifecycle == Qt::ApplicationHidden ||
        lifecycle == Qt::ApplicationSuspended) {
      startDetached(state_->flush(), QStringLiteral("saving"));
    }
    if (lifecycle == Qt::ApplicationSuspended) startDetached(state_->onPause(), QStringLiteral("pausing"));
    if (lifecycle == Qt::ApplicationActive) startDetached(state_->onResume(), QStringLiteral("resuming"));
  });
}

QCoro::Task<void> ApplicationRoot::closeAndQuit() {
  // quit comes after the wait, so the event loop keeps running while close works. Without an
  // Application there is nothing to close, and the process quits at once.
  if (application_) co_await application_->close();
  QCoreApplication::quit();
}

// Connects the root to a state and a user interface host. Both are kept as plain pointers and
// captured by reference below, so they must outlive their use here. A second call first takes the
// listener off the earlier state.
void ApplicationRoot::attach(AppState& state, UiHost& ui) {
  if (state_ && listener_ >= 0) state_->removeListener(listener_);
  state_ = &state;
  ui_ = &ui;
  // The server of a forwarded link learns who it goes to only with the user's yes.
  state.periphery().reshareConsent.question = [&ui](QString host, int recipients) -> QCoro::Task<bool> {
    ConfirmRequest request{
        .title = {},
        .content = t(QStringLiteral("转发这个授权链接会把 {p0} 位收件人告诉链接的服务器 {p1}，继续吗？"),
                     {{QStringLiteral("p0"), QString::number(recipients)}, {QStringLiteral("p1"), host}}),
        .confirmLabel = t(QStringLiteral("继续")),
    };
    // The call into ui happens before the wait, while the lambda that holds the reference is still
    // there; after the wait only locals of this coroutine are used.
    QCoro::Task<std::optional<bool>> asking = ui.confirm(std::move(request));
    const std::optional<bool> answer = co_await std::move(asking);
    // A dialog closed without an answer gives no value and counts as no.
    co_return answer.value_or(false);
  };
  // With a host other than DesktopUiHost the cast gives null, and the menu, sheets, viewers,
  // locations and card dialogs stay empty. newChatPane, newBroadcastPane and newGroupPane then
  // return null for want of chatSheets_, and requestPageServices gives nothing for want of
  // cardDialogs_.
  auto* desktop = dynamic_cast<DesktopUiHost*>(&ui);
  messageMenu_ = desktop ? std::make_unique<DesktopMessageMenu>(*desktop) : nullptr;
  const DesktopChatSheets::OwnCard ownCard = [&state](const AccountPtr& account) { return myCard(state, account); };
  chatSheets_ = desktop ? std::make_unique<DesktopChatSheets>(*desktop, ownCard) : nullptr;
  const media::SaveTargetPicker pickSaveTarget = [this](QString name) { return saveDialog_.chooseFile(std::move(name)); };
  mediaViewers_ = desktop ? std::make_unique<DesktopMediaViewers>(*desktop, *clock_, pickSaveTarget) : nullptr;
  locations_ = desktop ? std::make_unique<DesktopLocations>(*desktop, state.periphery().locationSettings(), browser_,
                                                            clipboard_)
                       : nullptr;
  // Does nothing while there is no home model. Otherwise the link goes to cardAddFriend_, which
  // newAddFriend later asks for the invite.
  auto openAdd = [this](AccountPtr account, invites::InviteLink link) {
    if (home_) cardAddFriend_.open(*home_, account, link);
  };
  cardDialogs_ = desktop ? std::make_unique<DesktopCardDialogs>(*desktop, state, *clock_, std::move(openAdd)) : nullptr;
  stateMoves_ = std::make_unique<StateAccountMoves>(state);
  if (!moves_) moves_ = stateMoves_.get();
  // Registered last, when the parts above stand. The listener hears only of later changes, so
  // updatePage is also called once directly.
  listener_ = state.addListener([this] { updatePage(); });
  updatePage();
}

void ApplicationRoot::setPreferences(SettingsPreferences preferences) {
  preferences_.emplace(preferences);
  connect(&preferences.display.themeModeChanged(), &ChangeCounter::changed, this, &ApplicationRoot::displayChanged);
  connect(&preferences.display.textSizeChanged(), &ChangeCounter::changed, this, &ApplicationRoot::displayChanged);
  // The values QML sees switch here from the defaults to those of the preferences, without a
  // change signal from the preferences themselves, so one is emitted by hand.
  emit displayChanged();
}

// Answers system until the preferences are there, so QML can bind to it before start-up is
// through.
int ApplicationRoot::themeMode() const {
  return static_cast<int>(preferences_ ? preferences_->display.themeMode() : ThemeMode::system);
}

int ApplicationRoot::textSize() const {
  return static_cast<int>(preferences_ ? preferences_->display.textSize() : TextSize::standard);
}

// mediaViewers_ and cardDialogs_ were given the earlier clock by attach and are told of the new
// one; models made from now on get it through clock_. The clock is not owned and must outlive
// them.
void ApplicationRoot::setClock(Clock& clock) {
  clock_ = &clock;
  if (mediaViewers_) mediaViewers_->setClock(clock);
  if (cardDialogs_) cardDialogs_->setClock(clock);
}

void ApplicationRoot::updatePage() {
  // A master identity means home, none means onboarding; Failed is set in start alone.
  const Page next = state_ && state_->master ? Home : Onboarding;
  // Without this return each call of the listener would emit pageChanged, though the page is the
  // same.
  if (next == page_) return;
  page_ = next;
  qInfo().noquote() << "application page:" << (page_ == Home ? "home" : "onboarding");
  emit pageChanged();
}

// For models made without a page object: the JavaScript collector deletes them once QML no longer
// refers to them.
QObject* ApplicationRoot::handOut(QObject* model) {
  QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
  return model;
}

// This model needs only the host, so ui_ is checked. Elsewhere a check of state_ covers ui_ as
// well, since attach sets the two together.
QObject* ApplicationRoot::newWelcome() { return ui_ ? handOut(new WelcomeModel(*ui_)) : nullptr; }

QObject* ApplicationRoot::newQuickCreate() {
  return state_ ? handOut(new QuickCreateModel(*state_, *ui_)) : nullptr;
}

QObject* ApplicationRoot::newRecordMnemonic(const QString& note) {
  return state_ ? handOut(new RecordMnemonicModel(*state_, *ui_, clipboard_, saveDialog_, note)) : nullptr;
}

QObject* ApplicationRoot::newImport() {
  return state_ ? handOut(new ImportModel(*state_, *ui_, clipboard_)) : nullptr;
}

// Keeps home_ pointing to the newest home model, for home() and for invites opened from cards; the
// model itself belongs to QML.
QObject* ApplicationRoot::newHome() {
  if (!state_) return nullptr;
  auto* home = new HomeModel(*state_);
  home_ = home;
  new HomeChatPages(*home);
  if (auto* desktop = dynamic_cast<DesktopUiHost*>(ui_)) new HomePickerFlows(*home, *state_, *desktop, noCalls_);
  return handOut(home);
}

HomeModel* ApplicationRoot::home() const { return home_; }

QObject* ApplicationRoot::newAccountSwitcher() {
  return state_ ? handOut(new AccountSwitcherModel(*state_)) : nullptr;
}

QObject* ApplicationRoot::newAddAccount() {
  // Asks for a master identity, not for a current sub-account, because the model is given the
  // master.
  return state_ && state_->master ? handOut(new AddAccountModel(*state_, *ui_, state_->master)) : nullptr;
}

// The counterpart of handOut: the page becomes the parent and deletes the model when it goes, and
// CppOwnership keeps the JavaScript collector from deleting it earlier. Both pointers must be
// non-null, which the factories check first.
QObject* ApplicationRoot::handTo(QObject* model, QObject* page) {
  QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
  model->setParent(page);
  return model;
}

QObject* ApplicationRoot::newChatList(QObject* home, QObject* page) {
  // The cast gives null for a null or foreign object, so one check covers both, and QML gets null
  // instead of a model. The methods below that cast home work the same way.
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current || !homeModel || !page) return nullptr;
  return handTo(new ChatListModel(*state_, *ui_, *clock_, *homeModel, state_->current), page);
}

ComposerDevices ApplicationRoot::composerDevices() {
  auto* desktop = dynamic_cast<DesktopUiHost*>(ui_);
  // Both devices are made at first use and kept for later panes. Without a desktop host none is
  // made, and the composer gets null pointers.
  if (!voiceChanger_ && desktop) voiceChanger_ = DesktopVoiceChanger::onPlatform(*desktop, *channels_, *clock_);
  if (!sendConfirm_ && desktop) sendConfirm_ = std::make_unique<DesktopSendConfirm>(*desktop);
  return ComposerDevices{.picker = filePicker_,
                         .clipboard = composerClipboard_,
                         .clock = *clock_,
                         .voiceChanger = voiceChanger_.get(),
                         .sendConfirm = sendConfirm_.get()};
}

// Dereferences state_, ui_, chatSheets_, clock_ and channels_ unchecked, so a caller must have
// checked state_ and chatSheets_ first. An outbox_ set beforehand takes the place of the state's
// own, and screen is null when the state came without an Application.
ChatPaneServices ApplicationRoot::paneServices(ComposerDevices* devices) {
  return ChatPaneServices{.state = *state_,
                          .clock = *clock_,
                          .ui = *ui_,
                          .sheets = *chatSheets_,
                          .calls = noCalls_,
                          .outbox = outbox_ ? *outbox_ : state_->outbox(),
                          .menus = messageMenu_.get(),
                          .clipboard = clipboard_,
                          .channels = *channels_,
                          .saveDialog = saveDialog_,
                          .devices = devices,
                          .browser = browser_,
                          .linkMeta = &state_->periphery().previews,
                          .viewer = mediaViewers_.get(),
                          .screen = application_ ? &application_->secureScreen : nullptr,
                          .locations = locations_.get(),
                          .cards = cardDialogs_.get()};
}

QObject* ApplicationRoot::newChatPane(const QString& sid, const QString& noticeId, QObject* page) {
  if (!state_ || !state_->current || !page || !chatSheets_) return nullptr;
  // A local: the pointer to it in the services is valid only while this method runs.
  ComposerDevices devices = composerDevices();
  const ChatPaneServices services = paneServices(&devices);
  for (const FriendPtr& contact : state_->current->friends) {
    if (contact->sid == sid)
      return handTo(new ChatPaneModel(services, state_->current, contact, noticeId), page);
  }
  return nullptr;
}

QObject* ApplicationRoot::newBroadcastPane(QObject* home, const QString& broadcastId, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current || !homeModel || !page || !chatSheets_) return nullptr;
  std::optional<models::Broadcast> broadcast;
  // Copies the match, so the pane does not depend on the list. The loop has no early exit: of two
  // entries with the same id the last would win.
  for (const models::Broadcast& held : state_->current->broadcasts) {
    if (held.id == broadcastId) broadcast = held;
  }
  // An id the list does not have is still accepted when it is that of the broadcast opened last;
  // otherwise there is no pane.
  if (!broadcast && lastOpenedBroadcast() && lastOpenedBroadcast()->id == broadcastId) broadcast = lastOpenedBroadcast();
  if (!broadcast) return nullptr;
  ComposerDevices devices = composerDevices();
  // The collector may delete the home model before the pane calls closePane; the guarded pointer
  // turns that call into a no-op.
  QPointer<HomeModel> target(homeModel);
  auto closePane = [target] {
    if (target) target->close();
  };
  return handTo(new BroadcastPaneModel(paneServices(&devices), state_->current, *broadcast, closePane), page);
}

QObject* ApplicationRoot::newDraftPane(QObject* home, const QString& draftId, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current || !homeModel || !page) return nullptr;
  for (const models::GroupDraft& draft : state_->current->groupDrafts) {
    if (draft.id == draftId) {
      const DraftPaneServices services{.state = *state_, .ui = *ui_, .clock = *clock_, .home = *homeModel};
      return handTo(new GroupDraftPaneModel(services, state_->current, draft), page);
    }
  }
  return nullptr;
}

namespace {

// Not a capturing coroutine lambda: the pane that holds the lambda may go
// while the dialog is open.
QCoro::Task<std::optional<QString>> chooseOneIn(QPointer<DesktopUiHost> pickers, QList<PickItem> items, QString title) {
  // Null when the host is not a desktop one or is gone already; the caller then gets no choice and
  // no dialog is shown.
  if (!pickers) co_return std::nullopt;
  co_return co_await showDesktopChooseOne(*pickers, std::move(items), std::move(title));
}

}  // namespace

QObject* ApplicationRoot::newGroupPane(const QString& gid, QObject* page) {
  if (!state_ || !state_->current || !page || !chatSheets_) return nullptr;
  auto* desktop = dynamic_cast<DesktopUiHost*>(ui_);
  ComposerDevices devices = composerDevices();
  QPointer<DesktopUiHost> pickers(desktop);
  GroupPaneServices services{.state = *state_,
                             .clock = *clock_,
                             .ui = *ui_,
                             .chooseOne =
                                 [pickers](QList<PickItem> items, QString title) {
                                   // Only starts the free coroutine, which holds its own copies of
                                   // the guarded pointer and the arguments and so needs nothing
                                   // from this lambda afterwards.
                                   return chooseOneIn(pickers, std::move(items), std::move(title));
                                 },
                             .sheets = *chatSheets_,
                             .calls = noGroupCalls_,
                             .ongoing = noOngoingGroupCalls_,
                             .outbox = outbox_ ? *outbox_ : state_->outbox(),
                             .menus = messageMenu_.get(),
                             .clipboard = clipboard_,
                             .channels = *channels_,
                             .saveDialog = saveDialog_,
                             .devices = &devices,
                             .browser = browser_,
                             .linkMeta = &state_->periphery().previews,
                             .viewer = mediaViewers_.get(),
                             .locations = locations_.get(),
                             .cards = cardDialogs_.get()};
  for (const GroupPtr& group : state_->current->groups) {
    // A dropped group is treated as absent, the same rule as in currentGroup. services can be
    // moved inside the loop because the method returns at once.
    if (group->gid == gid && !group->dropped) return handTo(new GroupPaneModel(std::move(services), state_->current, group), page);
  }
  return nullptr;
}

QObject* ApplicationRoot::newAccountInfo(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current || !homeModel || !page) return nullptr;
  const AccountPageServices services{.state = *state_, .ui = *ui_, .clock = *clock_, .home = *homeModel};
  return handTo(new AccountInfoModel(services, state_->current), page);
}

QObject* ApplicationRoot::newBlacklist(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current || !homeModel || !page) return nullptr;
  const AccountPageServices services{.state = *state_, .ui = *ui_, .clock = *clock_, .home = *homeModel};
  return handTo(new BlacklistListModel(services, state_->current), page);
}

QObject* ApplicationRoot::newMnemonicPage(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  // The model is given the master identity, so that is required, and a current sub-account is not.
  if (!state_ || !state_->master || !homeModel || !page) return nullptr;
  const AccountPageServices services{.state = *state_, .ui = *ui_, .clock = *clock_, .home = *homeModel};
  return handTo(new MnemonicPageModel(services, clipboard_, saveDialog_, state_->master), page);
}

QObject* ApplicationRoot::newMoveOut(QObject* page) {
  if (!state_ || !state_->master || !page) return nullptr;
  return handTo(new MoveOutFlow(*moves_, *clock_, *ui_, clipboard_, state_->master), page);
}

QObject* ApplicationRoot::newMoveIn(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->master || !homeModel || !page) return nullptr;
  return handTo(new MoveInModel(*moves_, *ui_, clipboard_, *homeModel, state_->master), page);
}

QObject* ApplicationRoot::newAddFriend(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current || !homeModel || !page) return nullptr;
  const AddFriendServices services{.state = *state_,
                                   .ui = *ui_,
                                   .clock = *clock_,
                                   .home = *homeModel,
                                   .clipboard = clipboard_,
                                   .picker = filePicker_,
                                   .qrReader = qrReader_};
  // With an invite kept for this home and sub-account, as a card's add action leaves it, the pane
  // starts with its link and username; otherwise it is made without them.
  const std::optional<CardInvite> invite = cardAddFriend_.inviteFor(*homeModel, state_->current);
  auto* model = invite ? new AddFriendPaneModel(services, state_->current, invite->link, invite->cardUsername)
                       : new AddFriendPaneModel(services, state_->current);
  return handTo(model, page);
}

QObject* ApplicationRoot::newMyQr(bool embedded, QObject* page) {
  if (!state_ || !state_->current || !page) return nullptr;
  const MyQrServices services{
      .state = *state_, .ui = *ui_, .clock = *clock_, .clipboard = clipboard_, .saveDialog = saveDialog_};
  return handTo(new MyQrModel(services, state_->current, embedded), page);
}

QObject* ApplicationRoot::newBackupPage(QObject* home, const QStringList& key, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !homeModel || !page) return nullptr;
  const BackupPageServices services{
      .state = *state_, .ui = *ui_, .clock = *clock_, .home = *homeModel, .clipboard = clipboard_};
  QObject* model = makeBackupPage(services, key);
  // makeBackupPage can return null, and handTo dereferences its model, so null goes straight back
  // to QML.
  return model ? handTo(model, page) : nullptr;
}

QObject* ApplicationRoot::newContacts(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current || !homeModel || !page) return nullptr;
  return handTo(new ContactListModel(*state_, *ui_, *clock_, *homeModel, state_->current), page);
}

QObject* ApplicationRoot::newFriendInfo(QObject* home, const QString& sid, QObject* page) {
  return friendInfo(home, sid, {}, page);
}

// The type of pane decides where the friend info belongs. A group pane gives fromChat false and
// closes through closeSidePage, a chat pane gives fromChat true and closes through closeInfo, and
// any other object gives null. The callbacks hold guarded pointers, as the pane may go first.
QObject* ApplicationRoot::newPanelFriendInfo(QObject* home, const QString& sid, QObject* pane, QObject* page) {
  if (QPointer<GroupPaneModel> group = qobject_cast<GroupPaneModel*>(pane)) {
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

QObject* ApplicationRoot::friendInfo(QObject* home, const QString& sid, FriendInfoPlace place, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->current || !homeModel || !page) return nullptr;
  for (const FriendPtr& contact : state_->current->friends) {
    if (contact->sid != sid) continue;
    const FriendInfoServices services{
        .actions = {.state = *state_, .ui = *ui_, .calls = noCalls_, .reports = noReports_},
        .avatars = noAvatarEditor_,
        .home = *homeModel};
    return handTo(new FriendInfoModel(services, state_->current, contact, std::move(place)), page);
  }
  return nullptr;
}

// A non-null result also proves that state_ and state_->current are set, so callers use both
// without checking again. Unknown and dropped groups give null.
GroupPtr ApplicationRoot::currentGroup(const QString& gid) const {
  if (!state_ || !state_->current) return nullptr;
  for (const GroupPtr& group : state_->current->groups) {
    if (group->gid == gid && !group->dropped) return group;
  }
  return nullptr;
}

// Dereferences state_ and ui_, so it may be called only once both are set; the callers have a
// group from currentGroup by then.
GroupInfoServices ApplicationRoot::groupInfoServices() {
  return {.state = *state_, .ui = *ui_, .users = noReports_, .groups = noGroupReports_};
}

QObject* ApplicationRoot::newGroupInfo(QObject* home, const QString& gid, QObject* pane, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  const GroupPtr group = currentGroup(gid);
  if (!homeModel || !group || !pane || !page) return nullptr;
  return handTo(new DesktopGroupInfoModel(groupInfoServices(), *homeModel, state_->current, group), page);
}

QObject* ApplicationRoot::newMemberInfo(const QString& gid, const QString& sid, QObject* pane, QObject* page) {
  const GroupPtr group = currentGroup(gid);
  // A sid that is not a member of the group gets no panel.
  if (!group || !pane || !page || !group->isMember(sid)) return nullptr;
  // After a delete the panel goes through its pane.
  const auto closePanel = [pane = QPointer<QObject>(pane)] {
    // Called by name, since pane is known only as a QObject, and queued, so closeSidePage runs
    // from the event loop after the call that asked for it has returned.
    if (pane) QMetaObject::invokeMethod(pane, "closeSidePage", Qt::QueuedConnection);
  };
  return handTo(new DesktopMemberInfoModel(groupInfoServices(), state_->current, group, sid, closePanel), page);
}

QObject* ApplicationRoot::newGroupProposals(const QString& gid, QObject* pane, QObject* page) {
  const GroupPtr group = currentGroup(gid);
  if (!group || !pane || !page) return nullptr;
  return handTo(new DesktopGroupProposalsModel(*state_, *ui_, state_->current, group), page);
}

QObject* ApplicationRoot::newSettingsList(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  // Preferences are required because the services refer to them; the current sub-account is passed
  // on as it is, null included.
  if (!state_ || !preferences_ || !homeModel || !page) return nullptr;
  auto* desktop = dynamic_cast<DesktopUiHost*>(ui_);
  // The callback below keeps this reference after the method returns; it is reached through
  // preferences_, not through a local copy.
  DisplayPreferences& display = preferences_->display;
  SettingsServices services{.state = *state_,
                            .ui = *ui_,
                            .showTextSizeDialog =
                                [desktop, &display] {
                                  if (desktop)
                                    startDetached(showTextSizeDialog(*desktop, display),
                                                  QStringLiteral("the text size dialog"));
                                },
                            .home = *homeModel,
                            .preferences = *preferences_,
                            .clipboard = clipboard_,
                            .browser = browser_,
                            .clock = *clock_,
                            .links = sorvaniHelpLinks()};
  return handTo(new SettingsListModel(std::move(services), state_->current), page);
}

QObject* ApplicationRoot::newSettingsPage(const QString& name, QObject* page) {
  if (!state_ || !preferences_ || !page) return nullptr;
  // The qualifier picks the free function; the bare name would find this member instead. A null
  // result goes back to QML as null.
  QObject* model = app::newSettingsPage(*state_, *preferences_, name);
  return model ? handTo(model, page) : nullptr;
}

// Gathers the checks shared by the requests page and the disconnected page. A value means that
// state_, state_->current and cardDialogs_ are all set, which is why the callers pass
// state_->current unchecked.
std::optional<RequestPageServices> ApplicationRoot::requestPageServices() {
  if (!state_ || !state_->current || !cardDialogs_) return std::nullopt;
  return RequestPageServices{
      .state = *state_, .ui = *ui_, .clock = *clock_, .dialogs = *cardDialogs_, .reports = noReports_};
}

QObject* ApplicationRoot::newRequestsPage(QObject* page) {
  const std::optional<RequestPageServices> services = requestPageServices();
  if (!services || !page) return nullptr;
  return handTo(new RequestsPageModel(*services, state_->current), page);
}

QObject* ApplicationRoot::newDisconnectedPage(QObject* page) {
  const std::optional<RequestPageServices> services = requestPageServices();
  // page is checked here because requestPageServices does not see it, and handTo needs it as the
  // parent.
  if (!services || !page) return nullptr;
  return handTo(new DisconnectedPageModel(*services, state_->current), page);
}

}  // namespace velaro::app
