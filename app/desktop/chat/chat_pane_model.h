#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "desktop/chat/message_list_model.h"
#include "desktop/chat/desktop_pinned_bar_model.h"
#include "runtime/clock.h"
#include "state/app_state.h"

namespace velaro::app {

// The right-pane view of one 1:1 thread: the private chat with a friend or
// one notice thread of a friend's broadcast. It decides the header, the
// banners, the pins, the side panel, the unread divider and marking the
// thread read while it is shown; the message list is its MessageListModel.
// Owned by the pane's QML; opening it again makes a new one.
class ChatPaneModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  Q_PROPERTY(QString tag READ tag CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QStringList banners READ banners NOTIFY changed)
  Q_PROPERTY(bool canCall READ canCall NOTIFY changed)
  Q_PROPERTY(bool canNudge READ canNudge NOTIFY changed)
  Q_PROPERTY(bool showInfo READ showInfo NOTIFY changed)
  Q_PROPERTY(QString infoTooltip READ infoTooltip NOTIFY changed)
  Q_PROPERTY(bool hasMessages READ hasMessages NOTIFY changed)
  Q_PROPERTY(QString localOnlyNotice READ localOnlyNotice CONSTANT)
  Q_PROPERTY(QString composerHint READ composerHint NOTIFY changed)
  Q_PROPERTY(QObject* messages READ messagesObject CONSTANT)
  Q_PROPERTY(QObject* pinned READ pinnedObject CONSTANT)

 public:
  // Without menus the bubbles open no message menu.
  ChatPaneModel(AppState& state, Clock& clock, PaneOutbox& outbox, MessageMenuHost* menus, AccountPtr account,
                FriendPtr contact, QString noticeId, QObject* parent = nullptr);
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
  QString composerHint() const;
  MessageListModel& messages() { return messages_; }
  QObject* messagesObject() { return &messages_; }
  DesktopPinnedBarModel& pinned() { return pinned_; }
  QObject* pinnedObject() { return &pinned_; }
  const ConversationPtr& conversation() const { return conversation_; }
  // The first unread message, decided when the pane opened.
  const std::optional<QString>& firstUnreadId() const { return firstUnread_; }

  Q_INVOKABLE void toggleInfo();
  Q_INVOKABLE void closeInfo();
  // Scrolls to the message and tints it; nothing for a message not shown.
  Q_INVOKABLE void jumpTo(const QString& id);
  Q_INVOKABLE void sendText(const QString& text);
  QCoro::Task<void> sendTextTask(QString text);
  Q_INVOKABLE void nudge();

 signals:
  void changed();
  // The view brings the row into view: centred after a jump, or only when
  // not fully visible (reveal).
  void jumpRequested(int row, bool reveal);
  // The text did not go out: the composer shows the error and takes the text back.
  void sendFailed(const QString& text, const QString& error);

 private:
  void onStateChanged();
  // What the pane does for a bubble: a quote jumps, a person opens the side panel.
  void listenTo(MessageBubbleModel& bubble);
  void markReadLater();
  void updatePins();

  AppState& state_;
  Clock& clock_;
  AccountPtr account_;
  FriendPtr friend_;
  QString noticeId_;
  ConversationPtr conversation_;
  MessageListModel messages_;
  DesktopPinnedBarModel pinned_;
  std::optional<QString> firstUnread_;
  bool showInfo_ = false;
  int listener_ = -1;
  Timer markRead_;
  Timer reveal_;
};

}  // namespace velaro::app
