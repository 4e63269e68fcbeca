/*
 * Brings the application up, binds one state and one UI host to the screens, and decides which
 * page the window shows. componentComplete() runs start() when the engine carries launch settings;
 * start() awaits the Application, applies language and preferences, then passes the state to
 * attach(). There the parts that need the state or the window are built for desktop and phone side
 * by side, and the getters pick one by presentation_. State changes return through a listener to
 * updatePage(), whose signal tells QML to switch pages. Closing the last window runs
 * closeAndQuit().
 */
#include "root/application_root.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QStyleHints>

#include "chat/emoji_catalog.h"
#include "chat/emoji_sheet.h"
#include "chat/emoji_sheet_item.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "root/launch_places.h"
#include "root/root_pages.h"
#include "runtime/detached.h"
#include "runtime/log.h"
#include "screens/bubble/window_message_menu.h"
#include "screens/composer/emoji_panel_model.h"
#include "screens/composer/window_chat_sheets.h"
#include "screens/home/load_failure_notice.h"
#include "screens/kit/window_ui_host.h"
#include "screens/onboarding/import_model.h"
#include "screens/onboarding/quick_create_model.h"
#include "screens/onboarding/record_mnemonic_model.h"
#include "screens/onboarding/welcome_model.h"
#include "screens/settings/help_links.h"
#include "state/my_card.h"
#include "state/start_up.h"
#include "ui/gui_application.h"
#include "ui/host_handover.h"

namespace velaro::app {

namespace {
// How long a press is held before it opens what a hold opens (a message's
// or a row's menu), in both presentations; Qt's default is longer.
constexpr int kHoldMs = 500;
}  // namespace

// The page factories receive the root while its later members are not yet constructed, so their
// constructors must do no more than keep the reference.
ApplicationRoot::ApplicationRoot(QObject* parent)
    : QObject(parent),
      screenPageFactory_(std::make_unique<RootScreenPages>(*this)),
      desktopPageFactory_(std::make_unique<RootDesktopPages>(*this)),
      mobilePageFactory_(std::make_unique<RootMobilePages>(*this)) {
  // Style hints belong to a GUI application, so under a plain QCoreApplication, or none, the
  // interval stays as it is. The setting holds for the whole process, not just for this root.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::styleHints()->setMousePressAndHoldInterval(kHoldMs);
}

ApplicationRoot::~ApplicationRoot() {
  // The listener captures this root and the state outlives it, so without the removal a later
  // state change would call into a destroyed object. A negative id means none was registered.
  if (state_ && listener_ >= 0) state_->removeListener(listener_);
  // The view goes before its engine, whose collector then deletes the view
  // models QML owns; they use the state until then, so it goes last.
  if (QQmlEngine* engine = qmlEngine(this); engine && application_) {
    // The connection has no context object, so it survives this root. QObject::destroyed comes
    // from the engine's base destructor, after the engine's own cleanup, which is late enough for
    // the delete. Without an engine the unique_ptr frees the application; it is declared before
    // the screens' parts, so it is destroyed after them.
    Application* running = application_.release();
    connect(engine, &QObject::destroyed, [running] { delete running; });
  }
}

// QML calls this once the root's properties are set. With no engine or no launch settings the page
// stays Starting until someone calls attach().
void ApplicationRoot::componentComplete() {
  QQmlEngine* engine = qmlEngine(this);
  if (!engine) return;
  const std::optional<LaunchSettings> settings = handedOverLaunchSettings(*engine);
  if (!settings) return;
  // This has to come before start(), because attach() passes the presentation to one of its parts
  // as a plain value.
  if (settings->mobile) setPresentation(Mobile);
  startDetached(start(), QStringLiteral("start-up"));
}

// The presentation property shares pageChanged with the page, so QML rereads both. Setting the
// same value emits nothing, which spares the pages a needless reload.
void ApplicationRoot::setPresentation(Presentation presentation) {
  if (presentation == presentation_) return;
  presentation_ = presentation;
  emit pageChanged();
}

QCoro::Task<void> ApplicationRoot::start() {
  QQmlEngine* engine = qmlEngine(this);
  // Dereferenced without a check: componentComplete() calls start() only after it found these
  // settings on the same engine.
  const LaunchSettings settings = *handedOverLaunchSettings(*engine);
  HostChannels* host = handedOverHostChannels(*engine);
  // Without host channels the pointer stays on noHost_. It is settled before attach(), which makes
  // the call device from it.
  if (host) channels_ = host;
  // The coroutine does not keep the root alive, and the root may be destroyed while startUp() is
  // awaited. After the await no member may be touched until this pointer has been checked.
  QPointer<ApplicationRoot> alive(this);
  StartUpOptions options{.relay = RelayEndpoint{.host = settings.relayHost, .caFile = settings.relayCaFile},
                         .host = host ? *host : noHost_,
                         .dataFolder = settings.dataFolder,
                         .secretStore = {},
                         .clock = nullptr,
                         .connectivity = {},
                         .places = placeSettingsOfLaunch(settings)};
  std::unique_ptr<Application> application;
  std::exception_ptr failure;
  try {
    application = co_await startUp(std::move(options));
  } catch (...) {
    // The exception is kept and handled after the try block, so the check for a living root covers
    // success and failure alike. If the root is gone, a finished application is freed with the
    // coroutine's locals.
    failure = std::current_exception();
  }
  if (!alive) co_return;
  if (failure) {
    // Set before the signal, since failure and page are both reread on pageChanged. After a
    // failure nothing is attached, so the model factories below return null.
    failure_ = errorText(failure);
    qCritical().noquote() << "start-up failed:" << failure_;
    page_ = Failed;
    emit pageChanged();
    co_return;
  }
  application_ = std::move(application);
  // Applied before attach() chooses the first page, so that its texts already appear in the stored
  // language. Without a stored choice the current language stays.
  if (const std::optional<Lang> chosen = application_->language.chosenLang()) setCurrentLang(*chosen);
  qtTranslations_ = std::make_unique<QtTranslations>(application_->language.langChanged());
  setPreferences({application_->language, application_->display, application_->secureScreen});
  attach(*application_->state, WindowUiHost::of(*engine));
  showLoadFailureNotice(*application_->state, WindowUiHost::of(*engine));

  // The window closing ends the process only after the final save.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  connect(qGuiApp, &QGuiApplication::lastWindowClosed, this,
          [this] { startDetached(closeAndQuit(), QStringLiteral("closing")); });
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState lifecycle) {
    if (!state_) return;
    // Suspended matches this test and the next one, so it starts a save and then a pause; Inactive
    // and Hidden start a save alone. The tasks are detached, so this handler returns before they
    // finish.
    if (lifecycle == Qt::ApplicationInactive || lifecycle == Qt::ApplicationHidden ||
        lifecycle == Qt::ApplicationSuspended) {
      startDetached(state_->flush(), QStringLiteral("saving"));
    }
    if (lifecycle == Qt::ApplicationSuspended) startDetached(state_->onPause(), QStringLiteral("pausing"));
    if (lifecycle == Qt::ApplicationActive) startDetached(state_->onResume(), QStringLiteral("resuming"));
  });
}

QCoro::Task<void> ApplicationRoot::closeAndQuit() {
  // The order matters: notes are closed while the application is still open, and quit() comes
  // after both awaits because it ends the event loop they need to finish.
  co_await openNotes_.closeAll();
  if (application_) co_await application_->close();
  QCoreApplication::quit();
}

void ApplicationRoot::attach(AppState& state, UiHost& ui) {
  // Also runs when a state is attached a second time; otherwise the earlier registration would go
  // on calling updatePage().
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
    QCoro::Task<std::optional<bool>> asking = ui.confirm(std::move(request));
    const std::optional<bool> answer = co_await std::move(asking);
    // A question closed without an answer counts as no, so the link is passed on only after an
    // explicit yes.
    co_return answer.value_or(false);
  };
  // This cast decides how much is built. With another UI host the window's menus, sheets, viewers
  // and place pages stay null, and their getters return null too.
  auto* windowUi = dynamic_cast<WindowUiHost*>(&ui);
  messageMenu_ = windowUi ? std::make_unique<WindowMessageMenu>(*windowUi) : nullptr;
  mobileMessageMenu_ =
      windowUi ? std::make_unique<WindowMessageMenu>(*windowUi, WindowMessageMenu::Form::sheets) : nullptr;
  const WindowChatSheets::OwnCard ownCard = [&state](const AccountPtr& account) { return myCard(state, account); };
  chatSheets_ = nullptr;
  if (windowUi) {
    auto dialogs = std::make_unique<WindowChatSheets>(*windowUi, ownCard);
    dialogs->previewSitesFrom(&state.periphery().previews);
    chatSheets_ = std::move(dialogs);
    // The phone picks favourites on its favorites page, not in the dialog.
    auto sheets = std::make_unique<WindowChatSheets>(*windowUi, ownCard, WindowChatSheets::Form::sheets);
    sheets->previewSitesFrom(&state.periphery().previews);
    // The raw pointer stays valid because the callback is stored in the very object it points to,
    // and moving the unique_ptr does not move that object. The home is looked up at each pick;
    // with none shown, the dialog serves instead.
    sheets->pickFavoritesWith([this, windowUi, dialog = sheets.get()](AccountPtr account) {
      return home_ ? pickFavoritesOnPhone(*windowUi, favoritesScreenServices(*home_), std::move(account))
                   : dialog->pickFavoritesInDialog(std::move(account));
    });
    mobileSheets_ = std::move(sheets);
  } else {
    mobileSheets_ = nullptr;
  }
  const media::SaveTargetPicker pickSaveTarget = [this](QString name) { return saveDialog_.chooseFile(std::move(name)); };
  mediaViewers_ = windowUi ? std::make_unique<DesktopMediaViewers>(*windowUi, *clock_, pickSaveTarget, &state.fileOpener())
                          : nullptr;
  mobileViewers_ = windowUi ? std::make_unique<MobileMediaViewers>(*windowUi, *clock_, &state.fileOpener()) : nullptr;
  albumPages_ = windowUi ? std::make_unique<WindowAlbumPages>(*windowUi, &state.videoThumbs()) : nullptr;
  fileViewers_ = windowUi ? std::make_unique<WindowFileViewers>(*windowUi, pickSaveTarget) : nullptr;
  if (QQmlEngine* engine = qmlEngine(this)) {
    // Depends on the engine, not on the window host. The engine is given a reference, so the root
    // keeps the object alive.
    mapEnvironment_ = std::make_unique<MapEnvironment>(*clock_, &state.periphery().mapTiles);
    MapEnvironment::install(*engine, *mapEnvironment_);
  }
  locations_.reset();
  mobileLocations_.reset();
  if (windowUi) {
    const PlacePageServices places{.ui = *windowUi,
                                   .settings = state.periphery().locationSettings(),
                                   .launcher = browser_,
                                   .clipboard = clipboard_,
                                   .sources = {.location = state.periphery().location, .places = state.periphery().places},
                                   .clock = clock_};
    locations_ = std::make_unique<WindowLocations>(places);
    mobileLocations_ = std::make_unique<MobileLocations>(places);
  }
  auto openAdd = [this](AccountPtr account, invites::InviteLink link) {
    if (home_) cardAddFriend_.open(*home_, account, link);
  };
  // WindowCallPages is built on the group call layer, and both on the device. They are therefore
  // torn down in the reverse of the order in which they are made below, before the device is
  // replaced.
  callPages_.reset();
  groupCallLayer_.reset();
  callDevice_ = std::make_unique<calls::PlatformCallDevice>(*channels_);
  WindowGroupCallLayer::Picker invitePicker = [this, windowUi](QStringList sids, QStringList joined,
                                                               calls::RoomCallPages::NameOf nameOf)
      -> QCoro::Task<std::optional<QStringList>> {
    // Only a window has the picker; without one nobody is invited.
    if (!windowUi) co_return std::nullopt;
    // The presentation is read when the picker opens, not when attach() ran, so a later change is
    // respected.
    co_return co_await showCallPicker(*windowUi, std::move(sids), std::move(nameOf), std::move(joined),
                                      presentation_ == Mobile);
  };
  groupCallLayer_ = std::make_unique<WindowGroupCallLayer>(state, ui, *clock_, *callDevice_, std::move(invitePicker));
  groupCallPages_ = windowUi ? std::make_unique<WindowGroupCallPages>(state, *windowUi, *groupCallLayer_,
                                                                      [this] { return presentation_ == Mobile; })
                             : nullptr;
  groupCallNotices_ = std::make_unique<GroupCallNotices>(state);
  cardDialogs_ = windowUi ? std::make_unique<WindowCardDialogs>(*windowUi, state, *clock_, std::move(openAdd),
                                                               [this] { return presentation_ == Mobile; })
                          : nullptr;
  receivedNotes_ = std::make_unique<ReceivedNoteViewer>(state, ui, openedFeedNote_, [this] { return home_.data(); });
  reportQuestions_ = windowUi ? std::make_unique<WindowReportQuestions>(
                                        *windowUi, [this] { return presentation_ == Mobile; })
                                  : nullptr;
  // Reporter and questions exist together: the reporter refers to the questions object, which is
  // declared before it and so destroyed after it.
  reporter_ = reportQuestions_ ? std::make_unique<MailReporter>(MailReporterServices{
                                     .state = state,
                                     .ui = ui,
                                     .questions = *reportQuestions_,
                                     .launcher = browser_,
                                     .clipboard = clipboard_,
                                     .supportAddress = sorvaniHelpLinks().supportEmail})
                               : nullptr;
  avatarEditor_ = windowUi ? std::make_unique<WindowFriendAvatarEditor>(
                                      state, *windowUi, [this] { return presentation_ == Mobile; })
                                : nullptr;
  // Takes the presentation as it stands now, while the friend avatar editor above gets a callback
  // and asks again each time.
  myAvatarEditor_ =
      windowUi ? std::make_unique<MyAvatarEditor>(state, *windowUi, filePicker_, presentation_ == Mobile) : nullptr;
  callPages_ = std::make_unique<WindowCallPages>(state, ui, *clock_, *callDevice_, *groupCallLayer_);
  // One signal serves both call properties, so it is sent once the layer and the pages exist.
  emit callPagesChanged();
  stateMoves_ = std::make_unique<StateAccountMoves>(state);
  noteDrafts_ = std::make_unique<notes::NoteDrafts>(state.store());
  if (!moves_) moves_ = stateMoves_.get();
  // The direct updatePage() call settles the page for the state as it is now; the listener covers
  // later changes. Both come last, because a switch to Home lets QML ask for models that use the
  // members made above.
  listener_ = state.addListener([this] { updatePage(); });
  updatePage();
}

void ApplicationRoot::setPreferences(SettingsPreferences preferences) {
  preferences_.emplace(preferences);
  // Both counters feed one signal, so a change of either makes QML reread theme and text size. The
  // emit at the end replaces the defaults read before the preferences were known.
  connect(&preferences.display.themeModeChanged(), &ChangeCounter::changed, this, &ApplicationRoot::displayChanged);
  connect(&preferences.display.textSizeChanged(), &ChangeCounter::changed, this, &ApplicationRoot::displayChanged);
  emit displayChanged();
}

int ApplicationRoot::themeMode() const {
  // Follows the system until setPreferences() has run, so QML has a valid value to bind to from
  // the beginning.
  return static_cast<int>(preferences_ ? preferences_->display.themeMode() : ThemeMode::system);
}

int ApplicationRoot::textSize() const {
  return static_cast<int>(preferences_ ? preferences_->display.textSize() : TextSize::standard);
}

// Only the pointer is kept, so the clock must outlive its use here. Parts already built are
// switched over one by one; the call layers and the map environment take their clock in attach(),
// so one meant for them is set before that.
void ApplicationRoot::setClock(Clock& clock) {
  clock_ = &clock;
  if (mediaViewers_) mediaViewers_->setClock(clock);
  if (mobileViewers_) mobileViewers_->setClock(clock);
  if (cardDialogs_) cardDialogs_->setClock(clock);
  if (locations_) locations_->setClock(clock);
  if (mobileLocations_) mobileLocations_->setClock(clock);
  // Started on the clock of the moment the home showed; it waits on this one.
  if (emojiPreparation_.isActive()) prepareEmojiPanel();
}

// The pointer is borrowed and the next attach() replaces the object, so callers should ask again
// rather than keep it. The getters below work the same way.
MessageMenuHost* ApplicationRoot::messageMenus() const {
  if (presentation_ == Mobile) return mobileMessageMenu_.get();
  return messageMenu_.get();
}

ChatSheets* ApplicationRoot::chatSheets() const {
  if (presentation_ == Mobile) return mobileSheets_.get();
  return chatSheets_.get();
}

MediaViewerHost* ApplicationRoot::mediaViewers() const {
  if (presentation_ == Mobile) return mobileViewers_.get();
  return mediaViewers_.get();
}

LocationViewer* ApplicationRoot::locationViewer() const {
  if (presentation_ == Mobile) return mobileLocations_.get();
  return locations_.get();
}

// On each presentation this is the same object that locationViewer() returns, seen through its
// other interface.
LocationChooser* ApplicationRoot::locationChooser() const {
  if (presentation_ == Mobile) return mobileLocations_.get();
  return locations_.get();
}

void ApplicationRoot::updatePage() {
  // The listener brings every state change here, but only a different page goes further. From
  // Starting, a state without a master gives Onboarding; once a master exists the page becomes
  // Home, and further changes stop at the comparison until the master is gone.
  const Page next = state_ && state_->master() ? Home : Onboarding;
  if (next == page_) return;
  page_ = next;
  qInfo().noquote() << "application page:" << (page_ == Home ? "home" : "onboarding");
  if (page_ == Home) prepareEmojiPanel();
  emit pageChanged();
}

// The composer's emoji panel opens on its first page. That page's picture is
// made once the home has settled, off the GUI thread, so that the panel's
// first opening shows its emoji in its first frame.
void ApplicationRoot::prepareEmojiPanel() {
  constexpr qint64 kAfterHomeMs = 2000;
  // The callback captures nothing, so it does not depend on the root. A call while a wait is
  // running starts a full 2000 ms again.
  emojiPreparation_ = clock_->startTimer(kAfterHomeMs, [] {
    // Read when the timer fires. Qt reports the highest ratio among the screens here; without a
    // GUI application 1.0 is used.
    const qreal ratio = guiApplication() ? guiApplication()->devicePixelRatio() : 1.0;
    prepareEmojiSheet(EmojiPanelModel::emojiGlyphs(chat::emojiCategories().first().emojis()),
                      emojiSheetSide(EmojiSheetItem::kPanelEmojiSize, ratio), emojiSheetCacheFolder());
  });
}

// Each call makes a new model, and handOut() leaves its deletion to the QML engine's collector, so
// C++ code must not delete it. Before attach() there is no host and the result is null.
WelcomeModel* ApplicationRoot::newWelcome() { return ui_ ? handOut(new WelcomeModel(*ui_)) : nullptr; }

// Checking the state is enough to dereference ui_ as well, because attach() sets the two together.
// The next two factories rely on the same rule.
QuickCreateModel* ApplicationRoot::newQuickCreate() {
  return state_ ? handOut(new QuickCreateModel(*state_, *ui_)) : nullptr;
}

RecordMnemonicModel* ApplicationRoot::newRecordMnemonic(const QString& note) {
  return state_ ? handOut(new RecordMnemonicModel(*state_, *ui_, clipboard_, saveDialog_, note)) : nullptr;
}

ImportModel* ApplicationRoot::newImport() {
  return state_ ? handOut(new ImportModel(*state_, *ui_, clipboard_)) : nullptr;
}

}  // namespace velaro::app

#include "moc_application_root.cpp"
