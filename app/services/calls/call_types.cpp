/*
 * Builds the next snapshot of a call from the current one and a set of optional changes, reads end
 * reasons from their wire names, and decides when a group call opens its page.
 */
#include "services/calls/call_types.h"

namespace velaro::app::calls {

namespace {

template <class T>
T changedOr(const std::optional<T>& change, const T& kept) {
  return change ? *change : kept;
}

// Chosen for fields that are themselves optional. An empty change means "keep", so a value once
// set cannot be cleared this way.
template <class T>
std::optional<T> changedOr(const std::optional<T>& change, const std::optional<T>& kept) {
  return change ? change : kept;
}

}  // namespace

CallEndReason callEndReasonNamed(const QString& name) {
  return models::enumFromText<CallEndReason>(name).value_or(CallEndReason::failed);
}

CallInfo CallInfo::copyWith(const CallInfoChange& change) const {
  CallInfo next = *this;
  next.phase = changedOr(change.phase, phase);
  next.connectedAt = changedOr(change.connectedAt, connectedAt);
  next.endReason = changedOr(change.endReason, endReason);
  next.muted = changedOr(change.muted, muted);
  next.speaker = changedOr(change.speaker, speaker);
  next.cameraOn = changedOr(change.cameraOn, cameraOn);
  next.cameraAvailable = changedOr(change.cameraAvailable, cameraAvailable);
  next.frontCamera = changedOr(change.frontCamera, frontCamera);
  next.peerVideo = changedOr(change.peerVideo, peerVideo);
  next.microphone = changedOr(change.microphone, microphone);
  return next;
}

// The lists of invites and declines are replaced whole, not merged. members has no counterpart in
// the change, so the copy carries it over as it was.
GroupCallInfo GroupCallInfo::copyWith(const GroupCallInfoChange& change) const {
  GroupCallInfo next = *this;
  next.phase = changedOr(change.phase, phase);
  next.muted = changedOr(change.muted, muted);
  next.speaker = changedOr(change.speaker, speaker);
  next.cameraOn = changedOr(change.cameraOn, cameraOn);
  next.cameraAvailable = changedOr(change.cameraAvailable, cameraAvailable);
  next.microphone = changedOr(change.microphone, microphone);
  next.endText = changedOr(change.endText, endText);
  next.invites = changedOr(change.invites, invites);
  next.declined = changedOr(change.declined, declined);
  return next;
}

// Ringing needs the page for both kinds of call. After that it is needed for a room call that
// another device started, while joining or active; a group call being joined gives false.
bool GroupCallInfo::needsScreen() const {
  if (phase == GroupCallPhase::ringing) return true;
  return !groupId && !outgoing && (phase == GroupCallPhase::joining || phase == GroupCallPhase::active);
}

}  // namespace velaro::app::calls
