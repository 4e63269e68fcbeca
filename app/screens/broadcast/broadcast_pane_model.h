#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "screens/broadcast/broadcast_chat_actions.h"
#include "screens/broadcast/broadcast_member_list_model.h"
#include "screens/broadcast/bubble_row_list_model.h"
#include "screens/broadcast/multi_send_detail_list_model.h"
#include "screens/chat/chat_pane_model.h"
#include "state/conversations/multi_send_rules.h"

namespace velaro::app {

// The right-pane view of one broadcast of the user: its multi-send records
// and the recipients' answers and private replies in one time line, the
// members or one record's delivery details in the side panel, a private
// reply to one member, and deleting the broadcast. Sending goes through
// BroadcastChatActions. Owned by the pane's QML; opening it again makes a
// new one.
class BroadcastPaneModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString tag READ tag NOTIFY textsChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QString storeBanner READ storeBanner NOTIFY changed)
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
  Q_PROPERTY(bool deleteEnabled READ deleteEnabled NOTIFY changed)
  Q_PROPERTY(bool hasItems READ hasItems NOTIFY changed)
  Q_PROPERTY(QString explanation READ explanation NOTIFY textsChanged)
  Q_PROPERTY(bool replying READ replying NOTIFY changed)
  Q_PROPERTY(QString replyText READ replyText NOTIFY changed)
  // "", "members" or "detail".
  Q_PROPERTY(QString panel READ panel NOTIFY changed)
  Q_PROPERTY(QString infoTooltip READ infoTooltip NOTIFY changed)
  Q_PROPERTY(BubbleRowListModel* messages READ messagesObject CONSTANT)
  Q_PROPERTY(BroadcastMemberListModel* members READ membersObject CONSTANT)
  Q_PROPERTY(MultiSendDetailListModel* detail READ detail NOTIFY changed)
  Q_PROPERTY(ComposerModel* composer READ composerObject CONSTANT)
  Q_PROPERTY(DropAreaModel* dropArea READ dropArea CONSTANT)

 public:
  // closePane returns the home's pane to its placeholder.
  BroadcastPaneModel(ChatPaneServices services, AccountPtr account, models::Broadcast broadcast,
                     std::function<void()> closePane, QObject* parent = nullptr);
  ~BroadcastPaneModel() override;

  // Files per send from the composer.
  static constexpr int kMaxFiles = 10;

  QString title() const;
  QString tag() const;
  // "3 人 · 通知".
  QString subtitle() const;
  // While the local store cannot write; else empty.
  QString storeBanner() const;
  // The delete action shows while the account holds the broadcast, and works
  // while none of its sends runs.
  bool canDelete() const { return actions_.exists(); }
  bool deleteEnabled() const { return canDelete() && !actions_.sending(); }
  bool hasItems() const { return messages_.rowCount() > 0; }
  static QString explanation();
  bool replying() const { return actions_.replyTarget() != nullptr; }
  // "回复 Amy（只有 TA 能看到）"; empty without a reply target.
  QString replyText() const;
  QString panel() const;
  QString infoTooltip() const;

  BroadcastChatActions& actions() { return actions_; }
  BubbleRowListModel& messages() { return messages_; }
  BubbleRowListModel* messagesObject() { return &messages_; }
  BroadcastMemberListModel& members() { return members_; }
  BroadcastMemberListModel* membersObject() { return &members_; }
  MultiSendDetailListModel* detail() const { return detail_.get(); }
  ComposerModel& composer() { return *composer_; }
  ComposerModel* composerObject() { return composer_.get(); }
  DropAreaModel* dropArea() { return &dropArea_; }

  // The info button and the header: the members without a panel, else no panel.
  Q_INVOKABLE void toggleInfo();
  Q_INVOKABLE void closePanel();
  // The delivery details of the record in the panel, replacing what it
  // showed, or where showRecordsWith sends them.
  Q_INVOKABLE void openRecord(const QString& recordId);
  // The phone shows a record's details as a page of their own.
  void showRecordsWith(std::function<void(const QString& recordId)> open) { showRecord_ = std::move(open); }
  Q_INVOKABLE void deleteBroadcast();
  Q_INVOKABLE void cancelReply() { actions_.cancelReply(); }
  // Runs the key a bubble's menu answered with, for the item of that row.
  Q_INVOKABLE void runMenuKey(const QString& rowKey, const QString& key);
  // What the item's menu offers.
  MessageOptions menuOf(const QString& rowKey);

 signals:
  void textsChanged();
  void changed();

 private:
  enum class Panel { none, members, detail };
  void rebuild();
  BubbleInput inputOf(const BroadcastItem& item);
  void listenTo(MessageBubbleModel& bubble, const QString& key);
  QCoro::Task<void> openMenu(QString key, QPointF at, bool withReactions, QRectF anchor);
  void setUpMember(ChatActions& member);
  ComposerSends sends();
  ComposerLooks looks();

  AppState& state_;
  Clock& clock_;
  UiHost& ui_;
  Clipboard& clipboard_;
  UrlLauncher& browser_;
  MessageMenuHost* menus_;
  AccountPtr account_;
  PaneVoice voice_;
  BroadcastChatActions actions_;
  std::shared_ptr<MediaAccess> media_;
  BubbleRowListModel messages_;
  BroadcastMemberListModel members_;
  std::unique_ptr<ComposerModel> composer_;
  DropAreaModel dropArea_;
  // Closed from its own buttons: it goes on the next turn.
  std::unique_ptr<MultiSendDetailListModel, void (*)(MultiSendDetailListModel*)> detail_;
  Panel panel_ = Panel::none;
  std::map<QString, BroadcastItem> items_;  // by row key
  std::function<void()> closePane_;
  std::function<void(const QString&)> showRecord_;
  Timer markRead_;
  StateSubscription subscription_;  // last: it goes first
};

}  // namespace velaro::app
