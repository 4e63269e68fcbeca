#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "chat_actions/call_launcher.h"
#include "chat_actions/chat_sheets.h"
#include "desktop/bubble/message_menu.h"
#include "desktop/composer/composer_devices.h"
#include "places/location_links.h"
#include "services/media/media_outbox.h"
#include "desktop/onboarding/desktop_files.h"
#include "desktop/location/desktop_locations.h"
#include "desktop/cards/desktop_card_dialogs.h"
#include "desktop/contacts/friend_info_model.h"
#include "desktop/contacts/friend_page_seams.h"
#include "desktop/viewer/desktop_media_viewers.h"
#include "desktop/settings/settings_preferences.h"
#include "host_channels/host_channels.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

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

 public:
  enum Page { Starting, Onboarding, Home, Failed };
  Q_ENUM(Page)

  explicit ApplicationRoot(QObject* parent = nullptr);
  ~ApplicationRoot() override;

  void classBegin() override {}
  void componentComplete() override;

  Page page() const { return page_; }
  QString failure() const { return failure_; }

  // Shows the pages of this state (which outlives the root) through this UI host.
  void attach(AppState& state, UiHost& ui);
  AppState* state() const { return state_; }
  // The preferences the settings change (the start-up's; tests set their own).
  void setPreferences(SettingsPreferences preferences);
  int themeMode() const;
  int textSize() const;
  // The clock of the screens' timers; the system clock unless set.
  void setClock(Clock& clock);
  // Where the panes find pending uploads; the state's outbox unless set.
  void setOutbox(media::MediaOutbox& outbox) { outbox_ = &outbox; }

  // The view models of the onboarding steps, owned by the caller (QML).
  Q_INVOKABLE QObject* newWelcome();
  Q_INVOKABLE QObject* newQuickCreate();
  Q_INVOKABLE QObject* newRecordMnemonic(const QString& note);
  Q_INVOKABLE QObject* newImport();
  // The view models of the home, owned by the caller (QML).
  Q_INVOKABLE QObject* newHome();
  Q_INVOKABLE QObject* newAccountSwitcher();
  // For the current identity.
  Q_INVOKABLE QObject* newAddAccount();
  // The chat list of the current sub-account, beside the home's pane;
  // owned by the page, so that it stops listening when the page goes.
  Q_INVOKABLE QObject* newChatList(QObject* home, QObject* page);
  // The pane of a 1:1 thread of the current sub-account, owned by the page;
  // none when the friend is not one of its friends.
  Q_INVOKABLE QObject* newChatPane(const QString& sid, const QString& noticeId, QObject* page);
  // The pane of a group draft of the current sub-account, owned by the page;
  // none when the account holds no draft of that id.
  Q_INVOKABLE QObject* newDraftPane(QObject* home, const QString& draftId, QObject* page);
  // The chat backup page of a pane key, owned by the page; none when its
  // account, backup or chat is not there.
  Q_INVOKABLE QObject* newBackupPage(QObject* home, const QStringList& key, QObject* page);
  // The contacts column of the current sub-account, owned by the page.
  Q_INVOKABLE QObject* newContacts(QObject* home, QObject* page);
  // The page of a friend of the current sub-account, owned by the page;
  // none when the SID is not one of its friends.
  Q_INVOKABLE QObject* newFriendInfo(QObject* home, const QString& sid, QObject* page);
  // The same in the side panel of the friend's 1:1 pane, which it closes.
  Q_INVOKABLE QObject* newPanelFriendInfo(QObject* home, const QString& sid, QObject* pane, QObject* page);
  // The settings list column for the current sub-account or none, owned by
  // the page; none before the preferences are known.
  Q_INVOKABLE QObject* newSettingsList(QObject* home, QObject* page);
  // The settings page of the pane key ("settings", name), owned by the page;
  // none for names the settings do not build themselves.
  Q_INVOKABLE QObject* newSettingsPage(const QString& name, QObject* page);

 signals:
  void pageChanged();
  void displayChanged();

 private:
  QCoro::Task<void> start();
  QCoro::Task<void> closeAndQuit();
  void updatePage();
  QObject* handOut(QObject* model);
  static QObject* handTo(QObject* model, QObject* page);
  QObject* friendInfo(QObject* home, const QString& sid, FriendInfoPlace place, QObject* page);

  AppState* state_ = nullptr;
  UiHost* ui_ = nullptr;
  int listener_ = -1;
  Page page_ = Starting;
  QString failure_;
  std::unique_ptr<Application> application_;
  std::optional<SettingsPreferences> preferences_;
  NoHostChannels noHost_;
  HostChannels* channels_ = &noHost_;
  // The bubbles' message menu and the chats' dialogs, on the desktop's UI
  // host; none on others, which show no conversation.
  std::unique_ptr<MessageMenuHost> messageMenu_;
  std::unique_ptr<ChatSheets> chatSheets_;
  std::unique_ptr<DesktopMediaViewers> mediaViewers_;
  std::unique_ptr<DesktopLocations> locations_;
  std::unique_ptr<DesktopCardDialogs> cardDialogs_;
  // The composers' voice changer and send confirmations, made with the first pane.
  std::unique_ptr<VoiceChangerSheet> voiceChanger_;
  std::unique_ptr<SendConfirmSheet> sendConfirm_;
  NoCallLauncher noCalls_;
  NoUserReporter noReports_;
  NoFriendAvatarEditor noAvatarEditor_;
  media::MediaOutbox* outbox_ = nullptr;
  SystemClock systemClock_;
  Clock* clock_ = &systemClock_;
  SystemClipboard clipboard_;
  SystemSaveFileDialog saveDialog_;
  DesktopFilePicker filePicker_;
  DesktopClipboard composerClipboard_;
  DesktopUrlLauncher browser_;
};

}  // namespace velaro::app
