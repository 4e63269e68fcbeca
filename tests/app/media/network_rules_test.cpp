/*
 * Checks the rules that decide when media is fetched without being asked for, and how running
 * transfers are counted. The download tests feed tables of sizes and connection kinds to plain
 * functions. The transfer test runs two coroutines that wait at gates, so it chooses the moment
 * each one ends and can follow the count and the hook step by step.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "media/auto_download.h"
#include "media/background_transfers.h"
#include "media/outbox_sync.h"
#include "support/qt_await.h"
#include "support/spin_until.h"

namespace velaro::app::media {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

// Sets only the kind and the encrypted size; the remaining fields keep their defaults.
MediaInfo attachment(const char* kind, qint64 ctSize) {
  MediaInfo media;
  media.kind = QString::fromLatin1(kind);
  media.ct_size = ctSize;
  return media;
}

TEST(AutoDownload, FetchesSmallImagesAndAudioOnlyWithinTheirLimits) {
  struct Case {
    const char* kind;
    qint64 ctSize;
    bool mobile;
    bool fetched;
  };
  // The limits include their own value: an image of 10'485'760 bytes (10 MiB) is fetched and one
  // byte more is not. On mobile data images and audio share 2'097'152 bytes (2 MiB), so audio of 5
  // MiB passes only off it. Video and other files are refused at any size tried here, as are sizes
  // of zero or less.
  const Case cases[] = {
      {"image", 10'485'760, false, true}, {"image", 10'485'761, false, false}, {"image", 2'097'152, true, true},
      {"image", 2'097'153, true, false},  {"audio", 5'242'880, false, true},   {"audio", 5'242'880, true, false},
      {"audio", 2'097'152, true, true},   {"video", 1'000, false, false},      {"file", 1'000, false, false},
      {"image", 0, false, false},         {"audio", -1, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shouldAutoDownload(attachment(c.kind, c.ctSize), c.mobile), c.fetched)
        << c.kind << " " << c.ctSize << (c.mobile ? " on mobile data" : "");
  }
}

TEST(AutoDownload, CountsAnythingButWifiOrEthernetAsMobileData) {
  using K = ConnectionKind;
  // Wifi or ethernet must be present and mobile absent. A VPN beside wifi changes nothing, a VPN
  // alone counts as mobile data, and so does an empty list.
  const std::pair<QList<K>, bool> cases[] = {
      {{K::vpn}, true},        {{K::wifi, K::vpn}, false}, {{K::ethernet}, false},       {{K::mobile, K::wifi}, true},
      {{}, true},              {{K::none}, true},          {{K::bluetooth}, true},       {{K::satellite, K::other}, true},
  };
  for (const auto& [kinds, cellular] : cases) EXPECT_EQ(isCellularResult(kinds), cellular) << kinds.size();

  // When the kind of connection cannot be found out, the costly case is assumed, so a failure
  // never leads to larger downloads.
  auto failing = []() -> QList<ConnectionKind> { throw std::runtime_error("no backend"); };
  EXPECT_TRUE(await(isCellularNetwork(failing)));
  auto wifi = []() -> QList<ConnectionKind> { return {ConnectionKind::wifi}; };
  EXPECT_FALSE(await(isCellularNetwork(wifi)));
}

// Stays suspended until its gate opens, then throws or returns 7. The gate is held by reference
// and must outlive the task, which is why the test declares its gates first.
QCoro::Task<int> heldTransfer(OutboxGate& gate, bool fails) {
  co_await gate.passed();
  if (fails) throw std::runtime_error("transfer failed");
  co_return 7;
}

TEST(BackgroundTransfers, TheHookSeesTheFirstStartAndTheLastEndEvenOfAFailure) {
  // This is the one instance shared by the process. The hook captures a local vector by reference,
  // so it is cleared at the end of the test.
  BackgroundTransfers& transfers = BackgroundTransfers::instance();
  std::vector<bool> hooked;
  transfers.setHook([&](bool anyRunning) { hooked.push_back(anyRunning); });
  OutboxGate first;
  OutboxGate second;
  velaro::testing::TaskOutcome<int> failing(transfers.run(heldTransfer(first, true)));
  velaro::testing::TaskOutcome<int> working(transfers.run(heldTransfer(second, false)));
  EXPECT_EQ(transfers.running(), 2);

  // The failing transfer ends first and takes the count from 2 to 1 without a call to the hook.
  // Only the step from 1 to 0 calls it, which gives one true and one false in all.
  first.open();
  velaro::testing::spinUntil([&] { return failing.done(); });
  EXPECT_THROW(failing.take(), std::runtime_error);
  EXPECT_EQ(transfers.running(), 1);
  second.open();
  velaro::testing::spinUntil([&] { return working.done(); });
  EXPECT_EQ(working.take(), 7);
  EXPECT_EQ(transfers.running(), 0);
  EXPECT_EQ(hooked, (std::vector<bool>{true, false}));
  transfers.setHook({});
}

}  // namespace
}  // namespace velaro::app::media
