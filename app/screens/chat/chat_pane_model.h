#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "chat/chat_links_list_model.h"
#include "chat/open_link.h"
#include "chat_actions/burn_guard.h"
#include "chat_actions/call_launcher.h"
#include "chat_actions/chat_actions.h"
#include "chat_actions/chat_sheets.h"
#include "host_channels/host_channels.h"
#include "places/location_links.h"
#include "places/location_viewer.h"
#include "runtime/clock.h"
#include "screens/cards/contact_card_viewer.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/pane_links.h"
#include "screens/chat/pane_services.h"
#include "screens/chat/pane_taps.h"
#include "screens/chat/pane_voice.h"
#include "screens/chat/pinned_bar_model.h"
#include "screens/composer/composer_devices.h"
#include "screens/composer/composer_model.h"
#include "screens/composer/drop_area_model.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/clipboard.h"

namespace velaro::app {

// What a 1:1 pane works with: what every pane does, and the calls.
struct ChatPaneServices {
  PaneServices pane;
  CallLauncher& calls;
};

// The right-pane view of one 1:1 thread: the private chat with a friend or
// one notice thread of a friend's broadcast. It decides the header, the
// banners, the pins, the side panel, the unread divider and marking the
// thread read while it is shown. Its message list is a MessageListModel of
// bubbles whose menu entries go to ChatActions::runMessageAction, and its composer
// a ComposerModel over the same actions. Owned by the pane's QML; opening
// it again makes a new one.
class ChatPaneModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  Q_PROPERTY(QString tag READ tag NOTIFY textsChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QStringList banners READ banners NOTIFY changed)
  Q_PROPERTY(bool canCall READ canCall NOTIFY changed)
  Q_PROPERTY(bool canNudge READ canNudge NOTIFY changed)
  Q_PROPERTY(bool showInfo READ showInfo NOTIFY changed)
  Q_PROPERTY(QString infoTooltip READ infoTooltip NOTIFY changed)
  Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY changed)
  Q_PROPERTY(QString localOnlyNotice READ localOnlyNotice NOTIFY textsChanged)
  Q_PROPERTY(bool replying READ replying NOTIFY changed)
  Q_PROPERTY(QString replyTitle READ replyTitle NOTIFY changed)
  Q_PROPERTY(QString replySummary READ replySummary NOTIFY changed)
  Q_PROPERTY(QVariantMap replyMedia READ replyMedia NOTIFY changed)
  Q_PROPERTY(MessageListModel* messages READ messagesObject CONSTANT)
  Q_PROPERTY(PinnedBarModel* pinned READ pinnedObject CONSTANT)
  Q_PROPERTY(ComposerModel* composer READ composerObject CONSTANT)
  Q_PROPERTY(DropAreaModel* dropArea READ dropArea CONSTANT)
  Q_PROPERTY(bool hasLinks READ hasLinks NOTIFY changed)
  Q_PROPERTY(chat::ChatLinksListModel* links READ linksObject CONSTANT)

 public:
  ChatPaneModel(ChatPaneServices services, AccountPtr account, FriendPtr contact, QString noticeId,
                QObject* parent = nullptr);
  ~ChatPaneModel() override;

  QString title() const;
  // The friend's avatar (see avatarMap).
  QVariantMap avatar() const;
  QString tag() const;
  // "阅后即焚（…）" while the burn time is set; else empty.
  QString subtitle() const;
  // In the order shown under the header.
  QStringList banners() const;
  bool canCall() const;
  bool canNudge() const;
  bool showInfo() const { return showInfo_; }
  QString infoTooltip() const;
  bool hasMessages() const { return messages_.total() > 0; }
  static QString localOnlyNotice();
  bool replying() const { return actions_.replying().has_value(); }
  // "回复 …" with who wrote the message replied to.
  QString replyTitle() const;
  QString replySummary() const;
  QVariantMap replyMedia() const;
  MessageListModel& messages() { return messages_; }
  MessageListModel* messagesObject() { return &messages_; }
  PinnedBarModel& pinned() { return pinned_; }
  PinnedBarModel* pinnedObject() { return &pinned_; }
  ChatActions& actions() { return actions_; }
  ComposerModel& composer() { return *composer_; }
  ComposerModel* composerObject() { return composer_.get(); }
  DropAreaModel* dropArea() { return &dropArea_; }
  const ConversationPtr& conversation() const { return conversation_; }
  // The first unread message, decided when the pane opened.
  const std::optional<QString>& firstUnreadId() const { return firstUnread_; }

  // The link list button shows while the thread's messages hold a web address.
  bool hasLinks() const;
  chat::ChatLinksListModel* linksObject() { return links_.listObject(); }
  // Before the link list opens.
  Q_INVOKABLE void reloadLinks();
  // The link list's answer: an address opens it, "forward:" forwards it,
  // "delete:" asks to delete its messages here.
  Q_INVOKABLE void chooseLink(const QString& value);

  Q_INVOKABLE void toggleInfo();
  // The friend's avatar (in the header or a bubble) only ever opens the panel.
  Q_INVOKABLE void openInfo();
  Q_INVOKABLE void closeInfo();
  // Scrolls to the message and tints it; nothing for a message not shown.
  Q_INVOKABLE void jumpTo(const QString& id);
  Q_INVOKABLE void nudge();
  Q_INVOKABLE void cancelReply() { actions_.cancelReply(); }
  Q_INVOKABLE void startCall(bool video) { actions_.startCall(video); }

 signals:
  void textsChanged();
  void changed();
  // The view brings the row into view: centred after a jump, or only when
  // not fully visible (reveal).
  void jumpRequested(int row, bool reveal);

 private:
  void onStateChanged();
  // Ids only, for tests of the running program.
  void logArrivals(const QModelIndex& parent, int first, int last);
  // What the pane does for a bubble: a quote jumps, a person opens the side panel,
  // a place opens its dialog.
  void listenTo(MessageBubbleModel& bubble);
  void markReadLater();
  void updatePins();
  // Oldest first.
  QList<models::Message> threadMessages() const;
  chat::LinkResolver resolverFor(const models::Message& message) const;

  AppState& state_;
  Clock& clock_;
  AccountPtr account_;
  FriendPtr friend_;
  QString noticeId_;
  ConversationPtr conversation_;
  PaneVoice voice_;
  ChatActions actions_;
  std::unique_ptr<ComposerModel> composer_;
  DropAreaModel dropArea_;
  MessageListModel messages_;
  PinnedBarModel pinned_;
  BubbleOpeners openers_;
  PaneLinks links_;
  std::optional<QString> firstUnread_;
  bool showInfo_ = false;
  Timer markRead_;
  SecureScreen* screen_;
  BurnGuard burnGuard_;
  QPointer<AppState> liveState_;  // gone when the state went before the pane
  StateSubscription subscription_;  // last: it goes first
};

}  // namespace velaro::app
