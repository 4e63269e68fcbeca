#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "call_screens/group_call_launcher.h"
#include "call_screens/room_call_pages.h"
#include "chat_actions/call_launcher.h"
#include "chat_actions/chat_sheets.h"
#include "chat_actions/message_menu.h"
#include "desktop/desktop_pages.h"
#include "desktop/viewer/desktop_media_viewers.h"
#include "group_info/friend_page_seams.h"
#include "group_info/group_info_actions.h"
#include "host_channels/host_channels.h"
#include "l10n/qt_translations.h"
#include "media/media_outbox.h"
#include "mobile/favorites/favorite_pick_dialog.h"
#include "mobile/home_push.h"
#include "mobile/location/mobile_locations.h"
#include "mobile/mobile_pages.h"
#include "mobile/viewer/mobile_media_viewers.h"
#include "notes/note_drafts.h"
#include "notes/open_notes.h"
#include "places/location_links.h"
#include "qr_reading/qr_camera_scanner.h"
#include "qr_reading/zxing_qr_image_reader.h"
#include "reports/mail_reporter.h"
#include "screens/account/account_moves.h"
#include "screens/add_friend/card_add_friend.h"
#include "screens/calls/group_call_notices.h"
#include "screens/calls/group_call_pickers.h"
#include "screens/calls/window_call_pages.h"
#include "screens/calls/window_group_call_layer.h"
#include "screens/cards/window_card_dialogs.h"
#include "screens/composer/composer_devices.h"
#include "screens/contacts/avatar_picker_model.h"
#include "screens/contacts/contact_list_model.h"
#include "screens/contacts/friend_info_model.h"
#include "screens/contacts/report_dialog_model.h"
#include "screens/favorites/favorite_detail_model.h"
#include "screens/favorites/received_note_viewer.h"
#include "screens/kit/screen_pages.h"
#include "screens/location/map_environment.h"
#include "screens/location/window_locations.h"
#include "screens/moments/moment_page_services.h"
#include "screens/received/opening_set.h"
#include "screens/requests/request_page_services.h"
#include "screens/settings/settings_preferences.h"
#include "state/app_state.h"
#include "ui/clipboard.h"
#include "ui/save_file_dialog.h"
#include "ui/ui_host.h"
#include "viewers/window_album_pages.h"
#include "viewers/window_file_viewers.h"

namespace velaro::app {

struct AddFriendServices;
struct PaneServices;

class Application;

// The top of the UI: starts the application with what the host handed over,
// then shows onboarding while there is no current identity and the home once
// there is one. It saves when the window goes to the background, and awaits
// the final save before the process quits. Made by the root QML; engines
// without launch settings (tests) attach a state themselves.
class ApplicationRoot : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(Page page READ page NOTIFY pageChanged)
  Q_PROPERTY(QString failure READ failure NOTIFY pageChanged)
  // The chosen theme mode and text size, in the order of AppShell's enums.
  Q_PROPERTY(int themeMode READ themeMode NOTIFY displayChanged)
  Q_PROPERTY(int textSize READ textSize NOTIFY displayChanged)
  // The window's call layer, once a state is attached.
  Q_PROPERTY(WindowCallPages* callPages READ callPages NOTIFY callPagesChanged)
  Q_PROPERTY(WindowGroupCallLayer* groupCallPages READ groupCallPages NOTIFY callPagesChanged)
  // The desktop's window with its rail and panes, or the phone's pages.
  Q_PROPERTY(Presentation presentation READ presentation NOTIFY pageChanged)
  // The factories below as the pages see them: those both presentations
  // use, and those of the desktop alone and of the phone alone.
  Q_PROPERTY(ScreenPages* screenPages READ screenPageFactory CONSTANT)
  Q_PROPERTY(DesktopPages* desktopPages READ desktopPageFactory CONSTANT)
  Q_PROPERTY(MobilePages* mobilePages READ mobilePageFactory CONSTANT)

 public:
  enum Page { Starting, Onboarding, Home, Failed };
  Q_ENUM(Page)
  enum Presentation { Desktop, Mobile };
  Q_ENUM(Presentation)

  explicit ApplicationRoot(QObject* parent = nullptr);
  ~ApplicationRoot() override;

  void classBegin() override {}
  void componentComplete() override;

  Page page() const { return page_; }
  Presentation presentation() const { return presentation_; }
  // The host's launch settings choose it; tests set it.
  void setPresentation(Presentation presentation);
  QString failure() const { return failure_; }

  // Shows the pages of this state (which outlives the root) through this UI host.
  void attach(AppState& state, UiHost& ui);
  AppState* state() const { return state_; }
  // The home of the window, once onboarding is done and it was made.
  HomeModel* home() const;
  // The preferences the settings change (the start-up's; tests set their own).
  void setPreferences(SettingsPreferences preferences);
  int themeMode() const;
  int textSize() const;
  WindowCallPages* callPages() const { return callPages_.get(); }
  WindowGroupCallLayer* groupCallPages() const { return groupCallLayer_.get(); }
  ScreenPages* screenPageFactory() const { return screenPageFactory_.get(); }
  DesktopPages* desktopPageFactory() const { return desktopPageFactory_.get(); }
  MobilePages* mobilePageFactory() const { return mobilePageFactory_.get(); }
  // The clock of the screens' timers; the system clock unless set.
  void setClock(Clock& clock);
  // Where the panes find pending uploads; the state's outbox unless set.
  void setOutbox(media::MediaOutbox& outbox) { outbox_ = &outbox; }
  // What the composers take photos with; the machine's camera unless set.
  void setCamera(camera::Camera& camera) { camera_ = &camera; }
  // What the phone's add-friend page scans with; the machine's camera unless set.
  void setQrScanner(QrCameraScanner& scanner) { qrScanner_ = &scanner; }
  // Where the move pages' steps go; the state's unless set.
  void setMoves(AccountMoves& moves) { moves_ = &moves; }

  // The factories of the pages' models, which QML calls through the three
  // interfaces above (root_pages.h).
  // The view models of the onboarding steps, owned by the caller (QML).
  WelcomeModel* newWelcome();
  QuickCreateModel* newQuickCreate();
  RecordMnemonicModel* newRecordMnemonic(const QString& note);
  ImportModel* newImport();
  // The view models of the home, owned by the caller (QML).
  HomeModel* newHome();
  AccountSwitcherModel* newAccountSwitcher();
  // For the current identity.
  AddAccountModel* newAddAccount();
  // The root page of the mobile presentation, owned by the page.
  MobileHomeModel* newMobileHome(QObject* page);
  // The chat list of the current sub-account, beside the home's pane;
  // owned by the page, so that it stops listening when the page goes.
  ChatListModel* newChatList(QObject* home, QObject* page);
  // The pane of a 1:1 thread of the current sub-account, owned by the page;
  // none when the friend is not one of its friends.
  ChatPaneModel* newChatPane(const QString& sid, const QString& noticeId, QObject* page);
  // The pane of a group draft of the current sub-account, owned by the page;
  // none when the account holds no draft of that id.
  GroupDraftPaneModel* newDraftPane(QObject* home, const QString& draftId, QObject* page);
  // The pane of a group of the current sub-account, owned by the page; none
  // when the account holds no group of that gid.
  GroupPaneModel* newGroupPane(const QString& gid, QObject* page);
  // The account pages, owned by their page: the information and blacklist
  // of a sub-account of the current identity (by uid, the current one for
  // ""), the current identity's recovery words and the two sides of its
  // device move. None without that account or identity.
  AccountInfoModel* newAccountInfo(QObject* home, const QString& uid, QObject* page);
  BlacklistListModel* newBlacklist(QObject* home, const QString& uid, QObject* page);
  MnemonicPageModel* newMnemonicPage(QObject* home, QObject* page);
  MoveOutFlow* newMoveOut(QObject* page);
  MoveInModel* newMoveIn(QObject* home, QObject* page);
  // The same on the phone, whose finished move goes back to its home.
  MoveOutFlow* newMobileMoveOut(QObject* page);
  MoveInModel* newMobileMoveIn(QObject* page);
  // The contact copy of an account of the current identity (by uid; the
  // current sub-account for ""): its code to scan, and on the receiving
  // side the progress of the copy. Owned by their page.
  ContactCopyCodeModel* newContactCopyCode(const QString& uid, QObject* page);
  ContactCopyProgressModel* newContactCopyProgress(const QString& uid, QObject* page);
  // The add-friend pane of the current sub-account, owned by the page; with
  // the invite of the card that opened it, if one did.
  AddFriendPaneModel* newAddFriend(QObject* home, QObject* page);
  // The phone's add-friend page (a card's invite as the pane finds it).
  AddFriendScreenModel* newAddFriendScreen(QObject* home, QObject* page);
  // The current sub-account's invite QR code, owned by the page: inside the
  // add-friend pane when embedded, else the page of its own.
  MyQrModel* newMyQr(bool embedded, QObject* page);
  // The pane of a broadcast of the current sub-account (or of the one just
  // made), owned by the page; it closes the home's pane once the broadcast
  // is deleted from it. None for an unknown broadcast. On the phone the
  // deletion takes its page away, and a record's details are a page above.
  BroadcastPaneModel* newBroadcastPane(QObject* home, const QString& broadcastId, QObject* page);
  // The phone's page of a record's delivery details, owned by the page,
  // which goes once the record is deleted from it. None for an unknown record.
  MultiSendDetailListModel* newMobileMultiSendDetail(const QString& recordId, QObject* page);
  // The chat backup page of a pane key, owned by the page; none when its
  // account, backup or chat is not there.
  QObject* newBackupPage(QObject* home, const QStringList& key, QObject* page);
  // The same on the phone, whose pages go back one page when they end.
  QObject* newMobileBackupPage(QObject* home, const QStringList& key, QObject* page);
  // The contacts column of the current sub-account, owned by the page.
  ContactListModel* newContacts(QObject* home, QObject* page);
  MomentsPaneModel* newMoments(QObject* home, QObject* page);
  // The moments pane page of a key: ("moments", "compose"), ("moments",
  // "notices") or ("moment", id); owned by the page, none for a moment not
  // there.
  QObject* newMomentPage(QObject* home, const QStringList& key, QObject* page);
  // A friend's profile feed rows on the friend's page, and its lists under
  // ("friend-moments", sid) and ("friend-notes", sid); owned by the page,
  // none for a SID that is not a friend.
  FriendFeedModel* newFriendFeed(QObject* home, const QString& sid, QObject* page);
  FriendFeedListModel* newFriendFeedList(QObject* home, const QStringList& key, QObject* page);
  // The friend's note of ("feed-note", sid, note id) or a chat's note of
  // ("received-note", message id), read only with "收藏", once it was
  // downloaded; owned by the page, none before that.
  NoteEditorModel* newFeedNote(QObject* home, const QStringList& key, QObject* page);
  // The mobile moment pages, owned by the page: the tiles of ("moments")
  // (the timeline), ("moment", id) and ("friend-moments", sid) (read only),
  // none for a moment or friend not there; and the composer.
  MomentTilesModel* newMomentTiles(QObject* home, const QStringList& key, QObject* page);
  MomentComposerModel* newMobileMomentComposer(QObject* home, QObject* page);
  // The page of a friend of the current sub-account, owned by the page;
  // none when the SID is not one of its friends.
  FriendInfoModel* newFriendInfo(QObject* home, const QString& sid, QObject* page);
  // The same in the side panel of the friend's 1:1 pane, or of a group pane
  // where a member who is a friend was opened; it closes the panel.
  FriendInfoModel* newPanelFriendInfo(QObject* home, const QString& sid, QObject* pane, QObject* page);
  // The info page of a group of the current sub-account in the side panel
  // of its pane; owned by the page, which signals the panel's close; none
  // when the account holds no group of that id.
  GroupInfoModel* newGroupInfo(QObject* home, const QString& gid, QObject* pane, QObject* page);
  // The page of a member of that group who is not a friend, in the same
  // panel, which it closes by the pane's closeSidePage() should the group go.
  MemberInfoModel* newMemberInfo(const QString& gid, const QString& sid, QObject* pane, QObject* page);
  // The proposals page of that group and its history, in the same panel;
  // owned by the page, none when the account holds no group of that id.
  GroupProposalsModel* newGroupProposals(const QString& gid, QObject* pane, QObject* page);
  // The phone's info page of that group and the page of one of its
  // members, owned by the page; none when the account holds no such group
  // or member. Deleting the conversation goes back to the home.
  GroupInfoModel* newMobileGroupInfo(const QString& gid, QObject* page);
  MemberInfoModel* newMobileMemberInfo(const QString& gid, const QString& sid, QObject* page);
  // The phone's page that invites friends into that group, owned by the
  // page; none when the account holds no group of that id.
  GroupInviteModel* newGroupInvite(const QString& gid, QObject* page);
  // The banner of a new admin proposal, owned by the page. Its tap opens the
  // group's conversation in the desktop home's pane, or without a home
  // pushes the phone's proposals page of the group.
  ProposalToastModel* newProposalToast(QObject* home, QObject* page);
  // The pages of the current sub-account's friend requests and of its
  // disconnected friends, owned by the page.
  RequestsPageModel* newRequestsPage(QObject* page, bool phone = false);
  DisconnectedPageModel* newDisconnectedPage(QObject* page);
  // The settings list column for the current sub-account or none, owned by
  // the page; none before the preferences are known.
  SettingsListModel* newSettingsList(QObject* home, QObject* page);
  // The settings page of the pane key ("settings", name), owned by the page;
  // none for names the settings do not build themselves.
  QObject* newSettingsPage(const QString& name, QObject* page);
  // The phone's settings page (its rows open pages through the home), and
  // the one-line edit page of the identity note; owned by the page.
  SettingsListModel* newMobileSettings(QObject* home, QObject* page);
  // The phone's friend page of the mobile page stack's top key ("friend",
  // sid): "发消息" goes back when the chat with the friend is right below,
  // and a block or delete returns to the home.
  FriendInfoModel* newMobileFriendInfo(QObject* home, const QString& sid, QObject* page);
  // The phone's contacts tab of the current sub-account, or its contact
  // search, owned by the page.
  ContactListModel* newMobileContacts(QObject* home, QObject* page, ContactLayout layout = ContactLayout::phoneTab);
  NoteEditModel* newIdentityNoteEdit(QObject* page);
  // The favorites column of the current sub-account, owned by the page.
  FavoriteListModel* newFavorites(QObject* home, QObject* page);
  // The pane page of ("fav", id): the note editor for a note and for "new",
  // else the favorite's page; owned by the page.
  bool favoriteIsNote(const QString& id) const;
  QObject* newFavoritePage(QObject* home, const QString& id, QObject* page);
  // The phone's favorites page of the current sub-account, owned by the page.
  FavoritesScreenModel* newMobileFavorites(QObject* home, QObject* page);
  // The calls column of the current sub-account, owned by the page.
  CallsPaneListModel* newCalls(QObject* home, QObject* page);
  // The links (notes false) or the notes others sent the current
  // sub-account: the desktop's column or the phone's page, owned by the page.
  ReceivedListModel* newReceivedList(QObject* home, bool notes, QObject* page);
  // The phone's new call page of the current sub-account, owned by the page.
  NewCallPageModel* newCallPage(bool video, QObject* page);

 signals:
  void pageChanged();
  void displayChanged();
  void callPagesChanged();

 private:
  QCoro::Task<void> start();
  QCoro::Task<void> closeAndQuit();
  void updatePage();
  void prepareEmojiPanel();
  // QML owns what is handed out; a page owns what is handed to it.
  template <class Model>
  static Model* handOut(Model* model) {
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
  }
  template <class Model>
  static Model* handTo(Model* model, QObject* page) {
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    model->setParent(page);
    return model;
  }
  // None before a state with a current sub-account, or off the desktop.
  std::optional<RequestPageServices> requestPageServices();
  std::optional<AddFriendServices> addFriendServices(QObject* home);
  std::optional<MomentPageServices> momentPageServices(QObject* home);
  FavoritePageServices favoritePageServices(HomeModel& home);
  // The page's own voice and, on the phone, its sheets and camera.
  void equipNoteEditor(NoteEditorModel& editor);
  FavoritesScreenServices favoritesScreenServices(HomeModel& home);
  SettingsListModel* settingsList(QObject* home, QObject* page, bool mobile);
  // What the conversation panes work with; the devices are the window's.
  ComposerDevices composerDevices();
  camera::Camera& camera();
  QrCameraScanner& qrScanner();
  PaneServices paneServices(ComposerDevices* devices);
  FriendInfoModel* friendInfo(QObject* home, const QString& sid, FriendInfoPlace place, QObject* page);
  GroupPtr currentGroup(const QString& gid) const;
  // The current identity's sub-account of that uid, the current one for "".
  AccountPtr identityAccount(const QString& uid) const;
  QObject* backupPage(QObject* home, const QStringList& key, QObject* page,
                      std::function<void(const QStringList&)> leave);
  GroupInfoServices groupInfoServices();
  // The presentation's media viewer; none off the window's UI host.
  ChatSheets* chatSheets() const;
  MessageMenuHost* messageMenus() const;
  MediaViewerHost* mediaViewers() const;
  // The presentation's place pages; none off the window's UI host.
  LocationViewer* locationViewer() const;
  LocationChooser* locationChooser() const;

  AppState* state_ = nullptr;
  UiHost* ui_ = nullptr;
  int listener_ = -1;
  Page page_ = Starting;
  Presentation presentation_ = Desktop;
  QString failure_;
  std::unique_ptr<Application> application_;
  std::unique_ptr<ScreenPages> screenPageFactory_;
  std::unique_ptr<DesktopPages> desktopPageFactory_;
  std::unique_ptr<MobilePages> mobilePageFactory_;
  std::unique_ptr<QtTranslations> qtTranslations_;
  std::optional<SettingsPreferences> preferences_;
  NoHostChannels noHost_;
  HostChannels* channels_ = &noHost_;
  // The bubbles' message menu and the chats' dialogs, on the window's UI
  // host; none on others, which show no conversation.
  std::unique_ptr<MessageMenuHost> messageMenu_;
  std::unique_ptr<MessageMenuHost> mobileMessageMenu_;
  std::unique_ptr<ChatSheets> chatSheets_;
  std::unique_ptr<ChatSheets> mobileSheets_;
  std::unique_ptr<DesktopMediaViewers> mediaViewers_;
  std::unique_ptr<MobileMediaViewers> mobileViewers_;
  std::unique_ptr<WindowAlbumPages> albumPages_;
  std::unique_ptr<WindowFileViewers> fileViewers_;
  OpenedFeedNote openedFeedNote_;
  std::unique_ptr<ReceivedNoteViewer> receivedNotes_;
  // The received links being opened, in every list that shows them.
  OpeningSet receivedLinksOpening_;
  std::unique_ptr<WindowLocations> locations_;
  std::unique_ptr<MobileLocations> mobileLocations_;
  std::unique_ptr<MapEnvironment> mapEnvironment_;
  std::unique_ptr<WindowCardDialogs> cardDialogs_;
  // The home shown now, where a card's invite opens the add-friend pane.
  QPointer<HomeModel> home_;
  CardAddFriend cardAddFriend_;
  ZxingQrImageReader qrReader_;
  std::unique_ptr<QrCameraScanner> machineQrScanner_;
  QrCameraScanner* qrScanner_ = nullptr;
  // The composers' voice changer and send confirmations, made with the first pane.
  std::unique_ptr<VoiceChangerSheet> voiceChanger_;
  std::unique_ptr<SendConfirmSheet> sendConfirm_;
  // The group panes' call pickers, on the window's UI host.
  std::unique_ptr<WindowGroupCallPages> groupCallPages_;
  std::unique_ptr<GroupCallNotices> groupCallNotices_;
  std::unique_ptr<calls::PlatformCallDevice> callDevice_;
  std::unique_ptr<WindowGroupCallLayer> groupCallLayer_;
  std::unique_ptr<WindowCallPages> callPages_;
  std::unique_ptr<HomePush> homePush_;
  std::unique_ptr<StateAccountMoves> stateMoves_;
  // Notes whose last save failed, until a favorites column saves them.
  std::unique_ptr<notes::NoteDrafts> noteDrafts_;
  notes::OpenNotes openNotes_;
  AccountMoves* moves_ = nullptr;
  // Reports of users and groups, on the window's UI host.
  std::unique_ptr<WindowReportQuestions> reportQuestions_;
  std::unique_ptr<MailReporter> reporter_;
  std::unique_ptr<WindowFriendAvatarEditor> avatarEditor_;
  std::unique_ptr<MyAvatarEditor> myAvatarEditor_;
  media::MediaOutbox* outbox_ = nullptr;
  std::unique_ptr<camera::Camera> machineCamera_;
  camera::Camera* camera_ = nullptr;
  SystemClock systemClock_;
  Clock* clock_ = &systemClock_;
  Timer emojiPreparation_;
  SystemClipboard clipboard_;
  SystemSaveFileDialog saveDialog_;
  WindowFilePicker filePicker_;
  DesktopUrlLauncher browser_;
};

}  // namespace velaro::app
