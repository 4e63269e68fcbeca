/*
 * Checks how relay candidates are recognised, filtered and merged in SDP text. The tests share
 * three candidates stored without "a=" or a line ending, and add both when they build an SDP. One
 * test classifies single lines; the others expect filtering and merging to make the same split
 * between relay and host candidates. Results are compared as whole strings, so line order and line
 * endings count as much as content.
 */
#include "services/calls/relay_sdp.h"

#include <gtest/gtest.h>

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

const QString relayA = "candidate:1 1 udp 41885439 10.0.0.1 50000 typ relay raddr 0.0.0.0 rport 0";
const QString relayB = "candidate:2 1 udp 41885438 10.0.0.1 50002 typ relay raddr 0.0.0.0 rport 0";
const QString host = "candidate:3 1 udp 2122260223 192.168.1.2 40000 typ host";

TEST(RelaySdp, ARelayCandidateIsTheTokenAfterTheFirstTyp) {
  // Surrounding blanks and a trailing \r do not matter, but spacing inside the line does: two
  // spaces after typ give false, as if an empty token stood there. In "typ host typ relay" the
  // first typ decides, so the later relay is ignored.
  const std::pair<QString, bool> cases[] = {
      {"a=" + relayA, true},
      {"a=" + host, false},
      {"a=candidate:1 1 udp 1 10.0.0.1 5 raddr 0.0.0.0", false},
      {"a=candidate:1 1 udp 1 10.0.0.1 5 typ", false},
      {"  a=candidate:1 1 udp 1 10.0.0.1 5 typ relay \r", true},
      {"a=candidate:1 1 udp 1 10.0.0.1 5 typ host typ relay", false},
      {"a=candidate:1 1 udp 1 10.0.0.1 5 typ  relay", false},
  };
  for (const auto& [line, relay] : cases) EXPECT_EQ(isRelayCandidate(line), relay) << line.toStdString();
}

TEST(RelaySdp, FilteringKeepsRelayCandidatesAndEveryOtherLineWithItsEnding) {
  struct Case {
    const char* name;
    QString sdp;
    QString filtered;
  };
  // A candidate with no typ at all is dropped like a host one. The last two inputs end without a
  // newline, and the result must not gain one.
  const Case cases[] = {
      {"LF", "v=0\nm=audio 9\na=" + host + "\na=" + relayA + "\na=mid:0\n",
       "v=0\nm=audio 9\na=" + relayA + "\na=mid:0\n"},
      {"CRLF", "v=0\r\nm=audio 9\r\na=" + host + "\r\na=" + relayA + "\r\n",
       "v=0\r\nm=audio 9\r\na=" + relayA + "\r\n"},
      {"without typ", "v=0\na=candidate:1 1 udp 1 10.0.0.1 5\na=mid:0", "v=0\na=mid:0"},
      {"nothing to drop", "v=0\nm=video 9\na=mid:1", "v=0\nm=video 9\na=mid:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(filterRelayCandidates(c.sdp), c.filtered) << c.name;
}

TEST(RelaySdp, MergingPutsEachNewRelayCandidateAtTheEndOfItsSection) {
  const QString twoSections = "v=0\nm=audio 9\na=mid:0\nm=video 9\na=mid:1\n";
  struct Case {
    const char* name;
    QString sdp;
    QList<GatheredCandidate> gathered;
    QString merged;
  };
  // The number beside each candidate is the zero-based index of an m= section, so {1, relayB} goes
  // to video and {0, relayA} to audio although they arrive the other way round. Index 2 has no
  // section here and is dropped. Blanks around a candidate are removed before it is compared and
  // written, which makes " relayB " and relayB one entry.
  const Case cases[] = {
      {"one per section",
       twoSections,
       {{1, relayB}, {0, relayA}},
       "v=0\nm=audio 9\na=mid:0\na=" + relayA + "\nm=video 9\na=mid:1\na=" + relayB + "\n"},
      {"before the section's end of candidates",
       "v=0\nm=audio 9\na=mid:0\nm=video 9\na=mid:1\na=end-of-candidates\n",
       {{1, relayA}},
       "v=0\nm=audio 9\na=mid:0\nm=video 9\na=mid:1\na=" + relayA + "\na=end-of-candidates\n"},
      {"an earlier section's end of candidates is not this one's",
       "v=0\nm=audio 9\na=end-of-candidates\nm=video 9\na=mid:1",
       {{1, relayA}},
       "v=0\nm=audio 9\na=end-of-candidates\nm=video 9\na=mid:1\na=" + relayA},
      {"duplicates of the SDP and of each other appear once",
       "v=0\nm=audio 9\na=" + relayA + "\n",
       {{0, relayA}, {0, " " + relayB + " "}, {0, relayB}},
       "v=0\nm=audio 9\na=" + relayA + "\na=" + relayB + "\n"},
      {"CRLF stays CRLF",
       "v=0\r\nm=audio 9\r\na=mid:0\r\n",
       {{0, relayA}},
       "v=0\r\nm=audio 9\r\na=mid:0\r\na=" + relayA + "\r\n"},
      {"a section past the last is dropped",
       twoSections,
       {{2, relayA}, {1, relayB}},
       "v=0\nm=audio 9\na=mid:0\nm=video 9\na=mid:1\na=" + relayB + "\n"},
      {"host candidates are not merged", twoSections, {{0, host}}, twoSections},
  };
  for (const Case& c : cases) EXPECT_EQ(mergeRelayCandidates(c.sdp, c.gathered), c.merged) << c.name;
}

TEST(RelaySdp, WithoutANewRelayCandidateTheSdpComesBackUnchanged) {
  // relayA is already in the SDP and a host candidate is not merged, so neither call has anything
  // to add.
  const QString sdp = "v=0\r\nm=audio 9\r\na=" + relayA + "\r\n";
  EXPECT_EQ(mergeRelayCandidates(sdp, {}), sdp);
  EXPECT_EQ(mergeRelayCandidates(sdp, {{0, relayA}, {0, host}}), sdp);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
