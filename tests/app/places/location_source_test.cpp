/*
 * Runs DeviceLocationSource against a facility whose answers are plain fields, with a virtual
 * clock in place of real waiting. A test sets the fields, builds a source on the facility, runs
 * its coroutine through drive and compares the fix or the failure that comes out. Permission and
 * service checks stand before the position, so a refusal shows even when a position is ready. The
 * last test leaves the script aside and feeds the Qt facility from a recorded NMEA track, with the
 * real event loop running.
 */
#include "places/location_source.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <vector>

#include "drive.h"
#include "places/qt_geolocation.h"
#include "relay_client/one_shot.h"
#include "support/run_until.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// A facility the test scripts; a current position that is none never comes.
class ScriptedFacility final : public GeolocationFacility {
 public:
  QCoro::Task<bool> servicesEnabled() override { co_return enabled; }
  QCoro::Task<LocationPermission> checkPermission() override {
    ++checks;
    co_return permission;
  }
  QCoro::Task<LocationPermission> requestPermission() override {
    ++requests;
    co_return onRequest;
  }
  QCoro::Task<bool> reducedAccuracy() override { co_return reduced; }
  QCoro::Task<std::optional<RawPosition>> currentPosition() override {
    // With no position set, the coroutine parks on a OneShot and leaves a copy in unanswered. The
    // destructor later sets that copy, so copies have to share one state for the wait to end.
    if (current) co_return current;
    OneShot<bool> never;
    unanswered.push_back(never);
    co_await never;
    co_return std::nullopt;
  }
  // A position asked for that never came leaves its chain suspended for
  // good: the facility answers it late as it goes, as Qt's source times out.
  ~ScriptedFacility() override {
    // The value set does not matter, since the waiting coroutine returns nullopt after any answer.
    // The event rounds let the resumed chain finish while the facility's members still exist;
    // their number is fixed, so destruction cannot hang.
    for (OneShot<bool>& late : unanswered) late.set(false);
    for (int round = 0; round < 10; ++round) QCoreApplication::processEvents();
  }
  QCoro::Task<std::optional<RawPosition>> lastKnownPosition() override { co_return lastKnown; }
  void openAppSettings() override {}
  void openLocationSettings() override {}

  bool enabled = true;
  LocationPermission permission = LocationPermission::whileInUse;
  LocationPermission onRequest = LocationPermission::denied;
  bool reduced = false;
  std::optional<RawPosition> current;
  std::optional<RawPosition> lastKnown;
  int checks = 0;
  int requests = 0;
  std::vector<OneShot<bool>> unanswered;
};

// Builds a fresh source for each call, so nothing a source remembers passes from one case to the
// next. An empty result means that a fix came; an exception other than LocationFailed goes through
// to the test.
std::optional<LocationFailure> failureOf(ScriptedFacility& facility, VirtualClock& clock) {
  DeviceLocationSource source(facility, clock);
  try {
    testing::drive(source.current(), clock);
    return std::nullopt;
  } catch (const LocationFailed& failed) {
    return failed.failure();
  }
}

// Two rows prove that no request helps. "Already refused for good" and "undetermined" would be
// granted on request, yet both must fail, the first as deniedForever and the second as plain
// denied.
TEST(LocationSourceTest, Refusals) {
  const struct {
    const char* what;
    bool enabled;
    LocationPermission permission;
    LocationPermission onRequest;
    std::optional<LocationFailure> failure;
  } cases[] = {
      {"services off", false, LocationPermission::whileInUse, LocationPermission::whileInUse, LocationFailure::servicesOff},
      {"granted on request", true, LocationPermission::denied, LocationPermission::whileInUse, std::nullopt},
      {"refused again", true, LocationPermission::denied, LocationPermission::denied, LocationFailure::denied},
      {"refused for good", true, LocationPermission::denied, LocationPermission::deniedForever,
       LocationFailure::deniedForever},
      {"already refused for good", true, LocationPermission::deniedForever, LocationPermission::always,
       LocationFailure::deniedForever},
      {"undetermined", true, LocationPermission::unableToDetermine, LocationPermission::always, LocationFailure::denied},
  };
  for (const auto& c : cases) {
    VirtualClock clock;
    ScriptedFacility facility;
    facility.enabled = c.enabled;
    facility.permission = c.permission;
    facility.onRequest = c.onRequest;
    // A position is ready in every row, so a failure can come from the service or permission state
    // but not from a missing fix.
    facility.current = RawPosition{1, 2, 5};
    EXPECT_EQ(failureOf(facility, clock), c.failure) << c.what;
  }
  EXPECT_EQ(LocationFailed(LocationFailure::timeout).what(), std::string("LocationFailed(timeout)"));
  EXPECT_EQ(locationFailureText(LocationFailure::deniedForever), QStringLiteral("LocationFailure.deniedForever"));
}

TEST(LocationSourceTest, FixesAndTheirAccuracy) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The first pair spells out its type and the braced ones after it take it over. An accuracy that
  // is not a finite positive number becomes 0: 12.5 stays 12.5, while NaN, infinity and -3 give 0.
  for (const auto& [given, kept] : {std::pair{12.5, 12.5}, {nan, 0.0}, {inf, 0.0}, {0.0, 0.0}, {-3.0, 0.0}}) {
    VirtualClock clock;
    ScriptedFacility facility;
    // Reduced accuracy has to arrive as the true in the last field of the fix.
    facility.reduced = true;
    facility.current = RawPosition{39.9, 116.4, given};
    DeviceLocationSource source(facility, clock);
    EXPECT_EQ(testing::drive(source.current(), clock), (LocationFix{39.9, 116.4, kept, true})) << given;
  }
}

// The current position is left unset, so the source waits out its limit before it turns to the
// last known one.
TEST(LocationSourceTest, LastKnownPositionAfterTheTimeLimit) {
  VirtualClock clock;
  ScriptedFacility facility;
  facility.lastKnown = RawPosition{1, 2, 30};
  DeviceLocationSource source(facility, clock);
  const qint64 started = clock.nowMs();
  EXPECT_EQ(testing::drive(source.current(), clock, 1'000), (LocationFix{1, 2, 30, false}));
  // The fallback costs exactly 15 000 ms of virtual time; the test itself does not wait that long.
  EXPECT_EQ(clock.nowMs() - started, 15'000);
  // With the last known position gone too, the same wait ends as a timeout.
  facility.lastKnown.reset();
  EXPECT_EQ(failureOf(facility, clock), LocationFailure::timeout);
}

TEST(LocationSourceTest, PeekNeverAsksAndNeverFails) {
  VirtualClock clock;
  ScriptedFacility facility;
  facility.permission = LocationPermission::denied;
  // A request would be granted, so an empty peek together with a request count of zero shows that
  // the source did not ask.
  facility.onRequest = LocationPermission::always;
  facility.current = RawPosition{1, 2, 3};
  DeviceLocationSource source(facility, clock);
  EXPECT_FALSE(testing::drive(source.peek(), clock));
  EXPECT_EQ(facility.requests, 0);
  facility.permission = LocationPermission::always;
  EXPECT_EQ(testing::drive(source.peek(), clock), (LocationFix{1, 2, 3, false}));

  // A desktop without any position source.
  QtGeolocationFacility none(QStringLiteral("no-such-source"));
  DeviceLocationSource desktop(none, clock);
  // The same missing source makes a peek come back empty and a full request throw, so callers of
  // current must be ready for GeolocationUnavailable besides LocationFailed.
  EXPECT_FALSE(testing::drive(desktop.peek(), clock));
  EXPECT_THROW(testing::drive(desktop.current(), clock), GeolocationUnavailable);
}

// An NMEA sentence with its checksum.
QByteArray nmea(const QByteArray& body) {
  // The checksum is the XOR of the characters between the dollar sign and the asterisk, written as
  // two upper-case hex digits. For the body AB it is 0x41 ^ 0x42 = 3, padded to give $AB*03 and
  // the line end.
  char sum = 0;
  for (const char c : body) sum = static_cast<char>(sum ^ c);
  return "$" + body + "*" + QByteArray::number(static_cast<unsigned char>(sum), 16).toUpper().rightJustified(2, '0') +
         "\r\n";
}

TEST(QtGeolocation, APeekAsksForNoPositionUntilARequestGotOne) {
  QTemporaryDir folder;
  QFile replay(folder.filePath("track.nmea"));
  ASSERT_TRUE(replay.open(QIODevice::WriteOnly));
  // Four sentences, one second apart in their time field, give the replay more than one position
  // to deliver.
  for (const char* time : {"123519", "123520", "123521", "123522"}) {
    replay.write(nmea(QByteArray("GPRMC,") + time + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"));
  }
  // Closing writes out the buffered sentences before the facility opens the file by name.
  replay.close();
  QtGeolocationFacility facility(QStringLiteral("nmea"), {{QStringLiteral("nmea.source"), replay.fileName()}});
  VirtualClock clock;
  DeviceLocationSource source(facility, clock);

  // A position is there for the asking, but a peek does not ask.
  EXPECT_EQ(velaro::testing::await(facility.checkPermission()), LocationPermission::denied);
  EXPECT_FALSE(testing::drive(source.peek(), clock));

  // The Qt source works on the real event loop and knows nothing of the virtual clock, so this
  // waits with runUntil instead of drive.
  velaro::testing::TaskOutcome<std::optional<RawPosition>> asking(facility.currentPosition());
  ASSERT_TRUE(velaro::testing::runUntil([&] { return asking.done(); })) << "the replay gave no position";
  const std::optional<RawPosition> asked = asking.take();
  ASSERT_TRUE(asked);
  // NMEA writes latitude as degrees followed by minutes: 4807.038 is 48 + 7.038 / 60 = 48.1173.
  EXPECT_NEAR(asked->lat, 48.1173, 1e-4);
  // The position that arrived is what turns the answer from denied into whileInUse; from then on a
  // peek may ask.
  EXPECT_EQ(velaro::testing::await(facility.checkPermission()), LocationPermission::whileInUse);
}

}  // namespace
}  // namespace velaro::app
