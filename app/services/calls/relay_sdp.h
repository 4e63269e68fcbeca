#pragma once

#include <QList>
#include <QString>

// Calls send one complete offer and one complete answer, with TURN relay
// candidates only. These rewrite the candidate lines of an SDP and touch
// no other line.
namespace velaro::app::calls {

// A candidate as the ICE agent reports it: its media section (counted from
// 0) and its text without the "a=" prefix.
struct GatheredCandidate {
  int section = 0;
  QString candidate;
};

// Whether the token after the first "typ" token is "relay".
bool isRelayCandidate(const QString& line);

// Drops every candidate line that is not a relay candidate; line endings stay.
QString filterRelayCandidates(const QString& sdp);

// Writes the gathered relay candidates that the SDP lacks at the end of
// their media sections, before a section's "a=end-of-candidates". Without
// any, the SDP comes back unchanged.
QString mergeRelayCandidates(const QString& sdp, const QList<GatheredCandidate>& gathered);

}  // namespace velaro::app::calls
