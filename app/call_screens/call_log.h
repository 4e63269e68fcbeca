#pragma once

#include <QList>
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

// Calls the friend back: nothing without a call service; a running call or
// a friend on this device is refused with its reason.
void callBack(AppState& state, UiHost& ui, CallLauncher& calls, AccountPtr account, FriendPtr contact, bool video);

}  // namespace velaro::app
