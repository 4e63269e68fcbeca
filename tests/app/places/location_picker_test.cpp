/*
 * Drives the location picker without a device, a map or a network. The position source leaves each
 * request open until the test answers it, the places service answers from tables or holds its
 * answers back, and the virtual clock runs the delays before look-ups. The fixture plays the map
 * by reporting each requested move back as the new centre. After a change the event loop must be
 * run before the picker is read, since its look-ups are coroutines that resume there. The last
 * test checks the distance formula by itself.
 */
#include "places/location_picker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "places/geodesic.h"
#include "relay_client/one_shot.h"
#include "runtime/virtual_clock.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// One resumed coroutine may queue the next, so a single pass is not enough. The fixed number of
// rounds keeps a test that still awaits something from hanging.
void settle() {
  for (int round = 0; round < 50; ++round) QCoreApplication::processEvents();
}

// Each current() waits for the test to answer it.
class PendingSource final : public LocationSource {
 public:
  // Each ask gets its own OneShot, whose copies share one answer: pending is the newest, asks
  // keeps them all. The coroutine awaits a local copy because a later ask replaces pending while
  // this one is still suspended.
  QCoro::Task<LocationFix> current() override {
    ++asked;
    pending = OneShot<LocationFix>();
    asks.push_back(pending);
    OneShot<LocationFix> answer = pending;
    co_return co_await answer;
  }
  QCoro::Task<std::optional<LocationFix>> peek() override { co_return std::nullopt; }
  void openAppSettings() override { ++appSettings; }
  void openLocationSettings() override { ++locationSettings; }

  // Answers the newest ask only; an older one stays open until refuseAll.
  void answer(LocationFix fix) {
    pending.set(fix);
    settle();
  }
  template <class Failure>
  void refuse(Failure failure) {
    pending.fail(std::make_exception_ptr(failure));
    settle();
  }

  // Fails every fix still awaited, so that no look-up stays suspended; a
  // refusal may make the picker ask once more.
  void refuseAll() {
    // Repeats because a refusal can lead to a new ask, and is bounded so that a picker which kept
    // asking could not trap the teardown.
    for (int round = 0; round < 5 && std::ranges::any_of(asks, [](const auto& ask) { return !ask.isDone(); }); ++round) {
      for (OneShot<LocationFix>& ask : asks) ask.fail(std::make_exception_ptr(std::runtime_error("gone")));
      settle();
    }
  }

  OneShot<LocationFix> pending;
  std::vector<OneShot<LocationFix>> asks;
  int asked = 0;
  int appSettings = 0;
  int locationSettings = 0;
};

// Also records the nearby look-ups, with an empty query.
struct SearchCall {
  QString query;
  double lat = 0;
  double lng = 0;
};

// Answers look-ups at once from its tables, or, with hold set, when the test
// releases them.
class TablePlaces final : public PlacesService {
 public:
  // Answers at once even with hold set; hold delays the two list look-ups alone.
  QCoro::Task<std::optional<Place>> reverse(double lat, double lng) override {
    ++reverses;
    (void)lat;
    (void)lng;
    // Copies: QCoro moves from a non-const lvalue given to co_return.
    const std::optional<Place> answer = centre;
    co_return answer;
  }
  QCoro::Task<QList<Place>> nearby(double lat, double lng) override {
    nearbyCalls.append({{}, lat, lng});
    const QList<Place> now = around;
    if (!hold) co_return now;
    OneShot<QList<Place>> later;
    held.append(later);
    co_return co_await later;
  }
  QCoro::Task<QList<Place>> search(QString query, double lat, double lng) override {
    searchCalls.append({query, lat, lng});
    const QList<Place> now = found;
    if (!hold) co_return now;
    OneShot<QList<Place>> later;
    // Nearby and search share this list in the order they were called, so a test picks an answer
    // by its position.
    held.append(later);
    co_return co_await later;
  }

  std::optional<Place> centre;
  QList<Place> around;
  QList<Place> found;
  bool hold = false;
  void releaseAll() {
    // Empty lists are enough here: the point is to let the suspended look-ups finish.
    for (OneShot<QList<Place>>& later : held) later.set({});
    settle();
  }

  QList<OneShot<QList<Place>>> held;
  int reverses = 0;
  QList<SearchCall> nearbyCalls;
  QList<SearchCall> searchCalls;
};

struct MapMove {
  double lat = 0;
  double lng = 0;
  double meters = 0;
};

class LocationPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Connected before open, so that no move request is missed.
    QObject::connect(&picker, &LocationPicker::mapMoveRequested, [this](double lat, double lng, double meters) {
      moves.append({lat, lng, meters});
      // As the map does: it reports the new centre at once.
      picker.mapIdle(lat, lng);
    });
    picker.open();
    settle();
  }
  // What a test left waiting ends while the picker still lives.
  void TearDown() override {
    // The fixes are ended first, as that may still start look-ups. The minute on the clock then
    // lets the delayed ones begin, and only after that can releaseAll reach them all.
    source.refuseAll();
    // A look-up around a new centre waits on the clock first.
    advance(60'000);
    places.releaseAll();
  }
  void advance(qint64 ms) {
    clock.advance(ms);
    // Uses about 111 km to a degree of latitude, so 15 metres is roughly 0.000135 degrees. That is
    // close enough for the tests, which stay well clear of the limit.
    settle();
  }
  // The point about that many metres north of the fix.
  static double northOf(double lat, double metres) { return lat + metres / 111'000.0; }

  VirtualClock clock;
  PendingSource source;
  TablePlaces places;
  // Declared after the source, the places and the clock it is built on, so it is destroyed before
  // them.
  LocationPicker picker{source, places, clock};
  QList<MapMove> moves;
};

const LocationFix kBeijingFix{39.9087, 116.3975, 12, false};

TEST_F(LocationPickerTest, FirstRowFollowsTheFixAndTheCentre) {
  EXPECT_EQ(picker.firstRow(), LocationPicker::FirstRow::locating);
  EXPECT_EQ(picker.firstRowTitle(), "正在获取当前位置…");
  EXPECT_FALSE(picker.firstRowChoice());

  places.centre = Place{"", "王府井大街 1 号", 39.9, 116.4};
  source.answer(kBeijingFix);
  // The fix moves the map, and the fixture reports that centre straight back. The picker must see
  // it as the fix's own position and not as a point chosen by the user.
  ASSERT_EQ(moves.size(), 1);
  EXPECT_EQ(moves[0].meters, 500);
  EXPECT_EQ(picker.firstRow(), LocationPicker::FirstRow::current);
  EXPECT_EQ(picker.firstRowSubtitle(), "精确到 12 米");
  EXPECT_EQ(places.reverses, 0) << "the fix's own position has no reverse look-up";

  // 15 metres from the fix still counts as being there and 25 does not, so the limit lies between
  // the two.
  picker.mapIdle(northOf(kBeijingFix.lat, 15), kBeijingFix.lng);
  EXPECT_EQ(picker.firstRow(), LocationPicker::FirstRow::current);

  const double away = northOf(kBeijingFix.lat, 25);
  picker.mapIdle(away, kBeijingFix.lng);
  EXPECT_EQ(picker.firstRowTitle(), "发送选中的位置");
  EXPECT_EQ(picker.firstRowSubtitle(), QString::number(away, 'f', 5) + ", 116.39750");
  // The reverse look-up waits until the centre has rested for 600 ms. Until its address arrives
  // the row shows the coordinates.
  advance(599);
  EXPECT_EQ(places.reverses, 0);
  advance(1);
  EXPECT_EQ(picker.firstRowSubtitle(), "王府井大街 1 号");
  EXPECT_EQ(picker.firstRowChoice(), (LocationInfo{away, kBeijingFix.lng, 0, {}, "王府井大街 1 号"}));

  picker.mapIdle(northOf(kBeijingFix.lat, 5), kBeijingFix.lng);
  // The choice carries the fix's own coordinates and its accuracy of 12, not the centre 5 metres
  // away. A chosen centre, as above, has an accuracy of 0.
  EXPECT_EQ(picker.firstRowChoice(), (LocationInfo{kBeijingFix.lat, kBeijingFix.lng, 12, {}, {}}))
      << "near the fix the current position is sent";
}

TEST_F(LocationPickerTest, WithoutAFixTheCentreIsChosenByMoving) {
  // An error that is no LocationFailed is treated as a time-out, so the user can still pick a
  // point by hand.
  source.refuse(std::runtime_error("no facility"));
  EXPECT_EQ(picker.failure(), LocationFailure::timeout);
  EXPECT_FALSE(picker.firstRowEnabled());
  EXPECT_EQ(picker.firstRowSubtitle(), "拖动地图选择位置");
  EXPECT_FALSE(picker.firstRowChoice());

  picker.mapIdle(31.2304, 121.4737);
  EXPECT_TRUE(picker.firstRowEnabled());
  EXPECT_EQ(picker.firstRowSubtitle(), "31.23040, 121.47370");
  // Before the look-up has run, the choice is already valid with bare coordinates.
  EXPECT_EQ(picker.firstRowChoice(), (LocationInfo{31.2304, 121.4737, 0, {}, {}}));

  picker.mapIdle(31.2304 + 1e-8, 121.4737);
  advance(600);
  ASSERT_EQ(places.nearbyCalls.size(), 1) << "a move under 1e-7 degrees is no move";
}

TEST_F(LocationPickerTest, FailureBarsAndTheirButtons) {
  const struct {
    const char* what;
    std::exception_ptr failure;
    const char* message;
    const char* button;
    int appSettings;
    int locationSettings;
    int asked;  // times current() was asked, after the button
  } cases[] = {
      {"services off", std::make_exception_ptr(LocationFailed(LocationFailure::servicesOff)),
       "定位服务已关闭，请在系统设置中打开", "去设置", 0, 1, 1},
      {"denied", std::make_exception_ptr(LocationFailed(LocationFailure::denied)),
       "没有位置权限，无法显示你的当前位置", "允许", 0, 0, 2},
      {"denied for good", std::make_exception_ptr(LocationFailed(LocationFailure::deniedForever)),
       "没有位置权限，请到系统设置中允许 Sorvani Chat 使用位置", "去设置", 1, 0, 1},
      {"time-out", std::make_exception_ptr(LocationFailed(LocationFailure::timeout)),
       "无法获取当前位置，可以拖动地图选择位置", "重试", 0, 0, 2},
      {"the facility's own error", std::make_exception_ptr(GeolocationUnavailable()),
       "无法获取当前位置，可以拖动地图选择位置", "重试", 0, 0, 2},
  };
  for (const auto& c : cases) {
    // Each case has its own picker and source, so the asks and the opened settings count from
    // zero.
    VirtualClock caseClock;
    PendingSource caseSource;
    TablePlaces casePlaces;
    LocationPicker casePicker(caseSource, casePlaces, caseClock);
    casePicker.open();
    settle();
    // The table already holds exception pointers; refuse would wrap the pointer itself, and the
    // picker would not recognise the failure inside.
    caseSource.pending.fail(c.failure);
    settle();
    EXPECT_TRUE(casePicker.barIsFailure()) << c.what;
    EXPECT_EQ(casePicker.barMessage(), c.message) << c.what;
    EXPECT_EQ(casePicker.barButton(), c.button) << c.what;
    EXPECT_FALSE(casePicker.locating()) << c.what;
    casePicker.runBarAction();
    settle();
    EXPECT_EQ(caseSource.appSettings, c.appSettings) << c.what;
    EXPECT_EQ(caseSource.locationSettings, c.locationSettings) << c.what;
    // One ask comes from open. A button that retries makes it two; one that leads to the settings
    // leaves it at one, because locating again waits for the return.
    EXPECT_EQ(caseSource.asked, c.asked) << c.what;
    // Ends the retries while this case's picker still exists.
    caseSource.refuseAll();
  }
}

TEST_F(LocationPickerTest, ReturningFromTheSettingsLocatesOncePerVisit) {
  source.refuse(LocationFailed(LocationFailure::deniedForever));
  picker.resumed();
  settle();
  EXPECT_EQ(source.asked, 1) << "no visit to the settings yet";
  // This button opens the settings and notes the visit. The first resumed afterwards uses it up by
  // locating again, so the last one below asks nothing.
  picker.runBarAction();
  picker.resumed();
  settle();
  EXPECT_EQ(source.asked, 2);
  EXPECT_FALSE(picker.failure()) << "locating clears the bar";
  source.answer(kBeijingFix);
  picker.resumed();
  settle();
  EXPECT_EQ(source.asked, 2);
}

TEST_F(LocationPickerTest, AFailureAfterAFixKeepsTheFix) {
  // Marked approximate, so the bar offers the settings although there is a fix; that is the way to
  // a second ask further down.
  const LocationFix approximate{39.9, 116.4, 3000, true};
  source.answer(approximate);
  picker.locateButton();
  EXPECT_EQ(moves.size(), 2) << "with a fix the button moves the map back to it";
  EXPECT_EQ(source.asked, 1);
  picker.runBarAction();  // to the settings, and back
  picker.resumed();
  settle();
  ASSERT_EQ(source.asked, 2);
  // The failure replaces the bar's message but not the position: the first row goes on offering
  // the earlier fix.
  source.refuse(LocationFailed(LocationFailure::timeout));
  EXPECT_EQ(picker.fix(), approximate);
  EXPECT_EQ(picker.firstRow(), LocationPicker::FirstRow::current);
  EXPECT_EQ(picker.barMessage(), "无法获取当前位置，可以拖动地图选择位置");
}

TEST_F(LocationPickerTest, AnApproximateFixSaysSo) {
  source.answer(LocationFix{39.9, 116.4, 3000, true});
  EXPECT_EQ(picker.firstRowSubtitle(), "大致位置（精确到 3000 米）");
  EXPECT_TRUE(picker.barShown());
  // The bar is a hint here: there is a position, and the button only offers a way to a better one.
  EXPECT_FALSE(picker.barIsFailure());
  EXPECT_EQ(picker.barButton(), "去设置");
  picker.runBarAction();
  EXPECT_EQ(source.appSettings, 1);
  // Three times the accuracy of 3000 metres.
  EXPECT_EQ(moves.last().meters, 9000);
}

// The span is three times the accuracy, held between 500 and 20,000 metres: 120 would give 360 and
// is raised to 500, while 10,000 would give 30,000 and is cut to 20,000.
TEST(LocationPickerSpanTest, MetersForAFix) {
  const struct {
    double accuracy;
    double meters;
  } cases[] = {{0, 500}, {120, 500}, {1000, 3000}, {10'000, 20'000}};
  for (const auto& c : cases) EXPECT_EQ(LocationPicker::metersForFix({0, 0, c.accuracy, false}), c.meters) << c.accuracy;
}

// Two look-ups are held open and answered in reverse order. The answer for the older centre
// arrives last and must be dropped, or the list would show places around a point the map has left.
TEST_F(LocationPickerTest, LaterAroundAnswersWin) {
  places.hold = true;
  source.refuse(LocationFailed(LocationFailure::timeout));
  picker.mapIdle(10, 10);
  advance(600);
  picker.mapIdle(11, 11);
  advance(600);
  ASSERT_EQ(places.held.size(), 2);
  EXPECT_TRUE(picker.loadingNearby());
  EXPECT_TRUE(picker.nearbyTitleShown());
  places.held[1].set({Place{"新", "", 11, 11}});
  settle();
  places.held[0].set({Place{"旧", "", 10, 10}});
  settle();
  ASSERT_EQ(picker.nearby().size(), 1);
  EXPECT_EQ(picker.nearby()[0].name, "新");
  EXPECT_FALSE(picker.loadingNearby());
}

TEST_F(LocationPickerTest, SearchWaitsForTheTypingToPause) {
  source.refuse(LocationFailed(LocationFailure::timeout));
  picker.toggleSearch();
  places.found = {Place{"", "Main Street 5, Paris", 48.85, 2.35}};
  picker.setQuery(QStringLiteral("caf"));
  advance(300);
  // Starts the 500 ms wait again, so "caf" is never searched. The spaces around the word are
  // trimmed before it is sent.
  picker.setQuery(QStringLiteral(" café "));
  advance(499);
  EXPECT_TRUE(places.searchCalls.isEmpty());
  advance(1);
  ASSERT_EQ(places.searchCalls.size(), 1);
  EXPECT_EQ(places.searchCalls[0].query, "café");
  EXPECT_EQ(places.searchCalls[0].lat, 20.0) << "near the centre";
  ASSERT_TRUE(picker.results());
  // A place without a name uses its address as the title, and its subtitle stays empty so that the
  // address is not shown twice. The choice keeps it as an address.
  EXPECT_EQ(LocationPicker::placeTitle(picker.results()->at(0)), "Main Street 5, Paris");
  EXPECT_EQ(LocationPicker::placeSubtitle(picker.results()->at(0)), "");
  EXPECT_EQ(LocationPicker::placeChoice(picker.results()->at(0)), (LocationInfo{48.85, 2.35, 0, {}, "Main Street 5, Paris"}));

  picker.setQuery(QStringLiteral("  "));
  EXPECT_FALSE(picker.results()) << "an empty query shows nothing";
  advance(1000);
  EXPECT_EQ(places.searchCalls.size(), 1);

  places.hold = true;
  picker.setQuery(QStringLiteral("museum"));
  advance(500);
  // Search closes while its look-up is still held, so the answer released next belongs to a search
  // that has ended.
  picker.toggleSearch();
  places.held.last().set({Place{"Louvre", "Paris", 48.86, 2.34}});
  settle();
  EXPECT_FALSE(picker.searching());
  EXPECT_FALSE(picker.results()) << "closing search drops the answer that was on its way";
}

// Results are compared to the metre. The same point must give 0, a case the formula needs handled
// apart because it divides by the sine of the angle between the points; pole to pole is half a
// meridian.
TEST(VincentyDistanceTest, Distances) {
  const struct {
    const char* what;
    double lat1, lng1, lat2, lng2;
    double metres;
  } cases[] = {
      {"the same point", 39.9, 116.4, 39.9, 116.4, 0},
      {"Flinders Peak to Buninyong", -(37 + 57 / 60.0 + 3.72030 / 3600), 144 + 25 / 60.0 + 29.52440 / 3600,
       -(37 + 39 / 60.0 + 10.15610 / 3600), 143 + 55 / 60.0 + 35.38390 / 3600, 54972},
      {"a degree along the equator", 0, 0, 0, 1, 111319},
      {"pole to pole", 90, 0, -90, 0, 20003931},
  };
  for (const auto& c : cases) EXPECT_EQ(std::round(vincentyDistance(c.lat1, c.lng1, c.lat2, c.lng2)), c.metres) << c.what;
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
