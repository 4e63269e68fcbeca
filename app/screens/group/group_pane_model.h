#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "chat_actions/chat_sheets.h"
#include "places/location_viewer.h"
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
#include "screens/group/ongoing_group_calls.h"

#include "group_actions/group_chat_actions.h"
#include "host_channels/host_channels.h"
#include "places/location_links.h"
#include "reports/reporters.h"
#include "runtime/clock.h"
#include "screens/pickers/pick_item.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// What a group pane works with: what every pane does, the member chooser
// and the group calls; all outlive it.
struct GroupPaneServices {
  PaneServices pane;
  // Shows the single-choice picker with the title: the chosen id, or none
  // when closed; empty: it closes at once.
  std::function<QCoro::Task<std::optional<QString>>(QList<PickItem> items, QString title)> chooseOne;
  GroupCallPages& calls;
  OngoingGroupCalls& ongoing;
  UserReporter* reports = nullptr;  // none: a message's sender is not reported
  // The phone's page: the group actions' phone rules, and a composer that
  // offers no place.
  bool phone = false;
};

// The mention picker's entries: one per SID in the given order, named as the
// group names the member.
QList<PickItem> mentionPickItems(const AppState& state, const AccountPtr& account, const GroupPtr& group,
                                 const QList<QString>& sids);

// The right-pane view of one group: the header with the members count and
// the call buttons, the banners of a running group call, the pins and the
// proposals waiting for this admin's vote, the message list with each
// sender's name and avatar, and the composer, or the note that replaces it
// once the group can no longer be used. The side panel shows the group's
// info, its proposals or one person. Every action goes through the group's
// GroupChatActions. Owned by the pane's QML; opening it again makes a new one.
class GroupPaneModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  Q_PROPERTY(QString tag READ tag NOTIFY textsChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool usable READ usable NOTIFY changed)
  Q_PROPERTY(bool canCall READ canCall NOTIFY changed)
  Q_PROPERTY(QString callBanner READ callBanner NOTIFY changed)
  Q_PROPERTY(bool callVideo READ callVideo NOTIFY changed)
  Q_PROPERTY(QString proposalsBanner READ proposalsBanner NOTIFY changed)
  Q_PROPERTY(QString storeBanner READ storeBanner NOTIFY changed)
  Q_PROPERTY(QString closedNote READ closedNote NOTIFY changed)
  Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY changed)
  Q_PROPERTY(bool replying READ replying NOTIFY changed)
  Q_PROPERTY(QString replyTitle READ replyTitle NOTIFY changed)
  Q_PROPERTY(QString replySummary READ replySummary NOTIFY changed)
  Q_PROPERTY(QVariantMap replyMedia READ replyMedia NOTIFY changed)
  Q_PROPERTY(QString sidePage READ sidePage NOTIFY changed)
  Q_PROPERTY(QString sideSid READ sideSid NOTIFY changed)
  Q_PROPERTY(QString gid READ gid CONSTANT)
  Q_PROPERTY(MessageListModel* messages READ messagesObject CONSTANT)
  Q_PROPERTY(PinnedBarModel* pinned READ pinnedObject CONSTANT)
  Q_PROPERTY(ComposerModel* composer READ composerObject CONSTANT)
  Q_PROPERTY(DropAreaModel* dropArea READ dropArea CONSTANT)
  Q_PROPERTY(bool hasLinks READ hasLinks NOTIFY changed)
  Q_PROPERTY(chat::ChatLinksListModel* links READ linksObject CONSTANT)

 public:
  GroupPaneModel(GroupPaneServices services, AccountPtr account, GroupPtr group, QObject* parent = nullptr);
  ~GroupPaneModel() override;

  QString title() const { return group_->name; }
  QVariantMap avatar() const;
  static QString tag();
  // "成员（…）" with the number of members.
  QString subtitle() const;
  // Not dropped from this device and active: nudges, proposals and the rest.
  bool usable() const { return actions_.usable(); }
  bool canCall() const { return actions_.offersCalls(); }
  // "群通话进行中，点击加入" while the group has a running call this device is not in.
  QString callBanner() const;
  bool callVideo() const;
  // The open proposals of the group this admin has not voted on; 0 for a
  // member or an unusable group.
  int proposalsWaiting() const;
  // "… 个提案等你投票" while some wait; else empty.
  QString proposalsBanner() const;
  // While the local store cannot write; else empty.
  QString storeBanner() const;
  // "…，不能再发消息" in place of the composer of an unusable group; else empty.
  QString closedNote() const;
  bool hasMessages() const { return messages_.total() > 0; }
  bool replying() const { return actions_.replying().has_value(); }
  QString replyTitle() const;
  QString replySummary() const;
  QVariantMap replyMedia() const;
  // "", "info", "proposals", "friend" or "member"; the last two for sideSid.
  QString sidePage() const { return sidePage_; }
  QString sideSid() const { return sideSid_; }
  QString gid() const { return group_->gid; }
  const std::optional<QString>& firstUnreadId() const { return firstUnread_; }

  MessageListModel& messages() { return messages_; }
  MessageListModel* messagesObject() { return &messages_; }
  PinnedBarModel& pinned() { return pinned_; }
  PinnedBarModel* pinnedObject() { return &pinned_; }
  GroupChatActions& actions() { return actions_; }
  ComposerModel& composer() { return *composer_; }
  ComposerModel* composerObject() { return composer_.get(); }
  DropAreaModel* dropArea() { return &dropArea_; }

  // The link list button shows while messages of members not blocked hold a web address.
  bool hasLinks() const;
  chat::ChatLinksListModel* linksObject() { return links_.listObject(); }
  Q_INVOKABLE void reloadLinks() { links_.reload(); }
  Q_INVOKABLE void chooseLink(const QString& value) { links_.choose(value, this); }

  // The header's click: opens the group's info, or closes any side page.
  Q_INVOKABLE void toggleInfo();
  Q_INVOKABLE void closeSidePage();
  Q_INVOKABLE void openProposals();
  // A sender's avatar or name: a friend's or a member's page; nothing for me
  // or someone who is neither.
  Q_INVOKABLE void openPerson(const QString& sid);
  Q_INVOKABLE void joinCall() { actions_.joinCall(); }
  Q_INVOKABLE void startCall(bool video);
  Q_INVOKABLE void jumpTo(const QString& id);
  Q_INVOKABLE void cancelReply() { actions_.cancelReply(); }

 signals:
  void textsChanged();
  void changed();
  void jumpRequested(int row, bool reveal);

 private:
  void onStateChanged();
  void listenTo(MessageBubbleModel& bubble);
  void markReadLater();
  void updatePins();
  void setSidePage(QString page, QString sid = {});
  QCoro::Task<std::optional<QString>> chooseMember(QList<QString> sids);
  // Oldest first, without those of blocked members.
  QList<models::Message> linkMessages() const;
  chat::LinkResolver resolverFor(const models::Message& message) const;

  AppState& state_;
  Clock& clock_;
  std::function<QCoro::Task<std::optional<QString>>(QList<PickItem>, QString)> chooseOne_;
  OngoingGroupCalls& ongoing_;
  AccountPtr account_;
  GroupPtr group_;
  PaneVoice voice_;
  GroupChatActions actions_;
  std::unique_ptr<ComposerModel> composer_;
  DropAreaModel dropArea_;
  MessageListModel messages_;
  PinnedBarModel pinned_;
  BubbleOpeners openers_;
  PaneLinks links_;
  std::optional<QString> firstUnread_;
  QString sidePage_;
  QString sideSid_;
  Timer markRead_;
  QPointer<AppState> liveState_;  // gone when the state went before the pane
  StateSubscription subscription_;  // last: it goes first
};

}  // namespace velaro::app
