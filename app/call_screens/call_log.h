#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "chat_actions/call_launcher.h"
#include "models/call_log.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// What the call history shows of a record, wherever it is drawn.
namespace velaro::app {

// The result in words: the talk time of a call that connected, else why it
// did not.
QString callLogDetail(const models::CallLog& log);
// "视频通话" or "语音通话".
QString callKindText(bool video);
// A received call nobody answered; drawn in the error colour.
bool isMissedIncoming(const models::CallLog& log);

// The records whose peer is not blocked, newest first as stored.
QList<models::CallLog> visibleCallLogs(const models::SubAccount& account);
// The first friend with the record's SID that is not a demo friend; none
// for a removed or demo friend.
FriendPtr callLogFriend(const models::SubAccount& account, const QString& peer);
// A friend was found, is connected, and there is a 1:1 call service.
bool callLogCallable(const AppState& state, const FriendPtr& contact);

// The records picked on the selection page, by id. Every look first keeps
// it to the records still shown, so a record deleted elsewhere leaves it.
class CallLogSelection {
 public:
  void keepTo(const QList<models::CallLog>& visible);
  bool contains(const QString& id) const { return ids_.contains(id); }
  qsizetype count() const { return ids_.size(); }
  const QSet<QString>& ids() const { return ids_; }
  // At least one record shown and every one picked.
  bool allSelected(const QList<models::CallLog>& visible) const;
  void toggle(const QString& id);
  // Clears the selection when all are picked, else picks every record shown.
  void toggleAll(const QList<models::CallLog>& visible);

 private:
  QSet<QString> ids_;
};

// A count in bold inside its localised template ("已选 {p0} 条"): the text
// before the count and the text after it, in the language's word order.
QPair<QString, QString> countTemplateParts(const QString& key);

// Calls the friend back: nothing without a call service; a running call or
// a friend on this device is refused with its reason.
void callBack(AppState& state, UiHost& ui, CallLauncher& calls, AccountPtr account, FriendPtr contact, bool video);

}  // namespace velaro::app
