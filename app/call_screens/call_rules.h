#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "models/accounts.h"
#include "services/calls/call_types.h"

// What a 1:1 call page offers in each state of its call.
namespace velaro::app::calls {

// The ring around the peer and the status chip run until the call connects:
// no call yet, calling out, ringing or connecting.
bool callStillRinging(const std::optional<CallInfo>& call);

// Minimising needs a call that neither rings nor has ended.
bool canMinimizeCall(const std::optional<CallInfo>& call);

// Members are added to a connected call only, and only with a group call
// service to take it over.
bool canAddToCall(const std::optional<CallInfo>& call, bool hasGroupCalls);

// People in a room or group call, the user included.
inline constexpr int kVideoRoomPeople = 9;
inline constexpr int kVoiceRoomPeople = 12;
// "多人通话最多 {p0} 人" with the size of a call of that kind.
QString roomLimitText(bool video);
// That text when a call would hold more people, the user included, than
// its kind allows.
std::optional<QString> roomTooLarge(qsizetype people, bool video);

// The friends who can be added: connected, not blocked, not a demo friend,
// not the peer and not an account of this device; in the account's order.
QList<std::shared_ptr<models::Friend>> callAddCandidates(const models::SubAccount& account, const QString& peerSid,
                                                         const std::function<bool(const QString&)>& isLocalAccount);

// Why the page may not be left now: none once the call ended, or when there
// is no call and none is being placed.
std::optional<QString> callBackRefusal(const std::optional<CallInfo>& call, bool starting);

}  // namespace velaro::app::calls
