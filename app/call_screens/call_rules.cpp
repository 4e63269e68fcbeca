/*
 * Decides from a call snapshot what the 1:1 page offers: ringing display, minimising, adding
 * people, leaving. The functions keep no state, so the page can ask again on every change.
 * Refusals come back as translated text, and an empty optional means the step is allowed.
 */
#include "call_screens/call_rules.h"

#include "l10n/localisation.h"

namespace velaro::app::calls {

bool callStillRinging(const std::optional<CallInfo>& call) {
  return !call || call->phase == CallPhase::outgoing || call->phase == CallPhase::ringing ||
         call->phase == CallPhase::connecting;
}

bool canMinimizeCall(const std::optional<CallInfo>& call) {
  return call && call->phase != CallPhase::ringing && call->phase != CallPhase::ended;
}

bool canAddToCall(const std::optional<CallInfo>& call, bool hasGroupCalls) {
  return call && call->phase == CallPhase::active && hasGroupCalls;
}

QString roomLimitText(bool video) {
  const int limit = video ? kVideoRoomPeople : kVoiceRoomPeople;
  return t(QStringLiteral("多人通话最多 {p0} 人"), {{QStringLiteral("p0"), QString::number(limit)}});
}

std::optional<QString> roomTooLarge(qsizetype people, bool video) {
  // The limit itself passes: 9 people in a video call are fine and 10 get the text; for voice it
  // is 12 and 13.
  if (people <= (video ? kVideoRoomPeople : kVoiceRoomPeople)) return std::nullopt;
  return roomLimitText(video);
}

QList<std::shared_ptr<models::Friend>> callAddCandidates(const models::SubAccount& account, const QString& peerSid,
                                                         const std::function<bool(const QString&)>& isLocalAccount) {
  QList<std::shared_ptr<models::Friend>> candidates;
  for (const std::shared_ptr<models::Friend>& contact : account.connectedFriends()) {
    if (!contact->demo && contact->sid != peerSid && !isLocalAccount(contact->sid)) candidates.append(contact);
  }
  return candidates;
}

std::optional<QString> callBackRefusal(const std::optional<CallInfo>& call, bool starting) {
  // With a call its phase alone decides and starting is ignored; without one, starting does.
  if (call ? call->phase == CallPhase::ended : !starting) return std::nullopt;
  if (call && call->phase == CallPhase::ringing) return t(QStringLiteral("请接听或拒绝来电"));
  return t(QStringLiteral("通话中，挂断后才能返回"));
}

}  // namespace velaro::app::calls
