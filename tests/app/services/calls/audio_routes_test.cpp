/*
 * Exercises the router that turns a list of media devices into audio routes, picks the current one
 * and passes selections on. A fake device facility holds the outputs, records the selections it
 * receives and keeps the change callback. A test fills the fake, drives the router through load,
 * select and forgetRoute, and then reads the results or the fake. Failures are switched on in the
 * fake and looked for in the log.
 */
#include "services/calls/audio_routes.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/log_capture.h"
#include "support/qt_await.h"

namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using velaro::testing::LogCapture;

class FakeMediaDevices final : public MediaDevices {
 public:
  QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override {
    // Thrown inside a coroutine, so the error surfaces where the task is awaited and not at the
    // call itself.
    if (failing) throw std::runtime_error("no devices");
    co_return QList<MediaDeviceInfo>(devices);  // a copy: co_return of a member moves out of it
  }
  QCoro::Task<void> selectAudioOutput(QString deviceId) override {
    if (failing) throw std::runtime_error("no output");
    selected.append(deviceId);
    co_return;
  }
  // Stores whatever it is given, an empty function included; that is how a test sees the router
  // withdraw its subscription.
  void setDeviceChange(std::function<void()> callback) override { onChange = std::move(callback); }

  QList<MediaDeviceInfo> devices;
  QStringList selected;
  std::function<void()> onChange;
  bool failing = false;
};

MediaDeviceInfo output(const char* id, const char* label = "") {
  return {.kind = QStringLiteral("audiooutput"), .deviceId = QString::fromLatin1(id), .label = QString::fromUtf8(label)};
}

// Leaves the label empty. That is enough for the comparisons here, even for the bluetooth output
// that is listed with a label.
AudioRoute routeOf(AudioRouteKind kind, const char* id) { return {.kind = kind, .deviceId = QString::fromLatin1(id)}; }

TEST(PlatformAudioRouter, RoutesComeFromTheKnownOutputsInTheFacilitysOrder) {
  FakeMediaDevices devices;
  // Six devices go in and four routes come out. The audioinput is dropped for its kind, although
  // its id is a known one, and the analog-stereo output for its unknown id. The rest keep their
  // order, so index 2 is the bluetooth output and index 3 the wired headset.
  devices.devices = {output("speaker"), output("earpiece"),
                     {.kind = QStringLiteral("audioinput"), .deviceId = QStringLiteral("bluetooth"), .label = {}},
                     output("alsa_output.pci-0000_00_1f.3.analog-stereo", "Built-in Audio"),
                     output("bluetooth", "Headphones"), output("wired-headset", "Jack")};
  PlatformAudioRouter router(devices);
  const AudioRoutes loaded = await(router.load());
  ASSERT_EQ(loaded.routes.size(), 4);
  EXPECT_EQ(loaded.routes[0], routeOf(AudioRouteKind::speaker, "speaker"));
  EXPECT_EQ(loaded.routes[1], routeOf(AudioRouteKind::earpiece, "earpiece"));
  EXPECT_EQ(loaded.routes[2].label, u"Headphones");
  EXPECT_EQ(loaded.routes[3].label, u"") << "only a bluetooth route keeps its label";
  // Nothing was selected, so the ranking decides: bluetooth wins although speaker and earpiece are
  // listed before it.
  EXPECT_EQ(loaded.current, routeOf(AudioRouteKind::bluetooth, "bluetooth"));
}

TEST(PlatformAudioRouter, TheCurrentRouteIsTheSelectedOneWhileListedThenTheBestThereIs) {
  struct Case {
    const char* name;
    QList<MediaDeviceInfo> outputs;
    std::optional<AudioRoute> selected;
    bool speakerOff;
    std::optional<AudioRoute> current;
  };
  // Rows without a selection show the ranking bluetooth, wired, earpiece; a speaker alone gives no
  // current route. Rows with a selection show that it beats the ranking while its output is
  // listed. With the earpiece selected but only wired and bluetooth listed, the ranking takes over
  // and gives bluetooth.
  const Case cases[] = {
      {"bluetooth first", {output("earpiece"), output("wired-headset"), output("bluetooth")}, std::nullopt, false,
       routeOf(AudioRouteKind::bluetooth, "bluetooth")},
      {"then wired", {output("earpiece"), output("wired-headset")}, std::nullopt, false,
       routeOf(AudioRouteKind::wired, "wired-headset")},
      {"then the earpiece", {output("speaker"), output("earpiece")}, std::nullopt, false,
       routeOf(AudioRouteKind::earpiece, "earpiece")},
      {"never the loudspeaker", {output("speaker")}, std::nullopt, false, std::nullopt},
      {"the selected route", {output("earpiece"), output("bluetooth")}, routeOf(AudioRouteKind::earpiece, "earpiece"),
       false, routeOf(AudioRouteKind::earpiece, "earpiece")},
      {"the selected route gone", {output("wired-headset"), output("bluetooth")},
       routeOf(AudioRouteKind::earpiece, "earpiece"), false, routeOf(AudioRouteKind::bluetooth, "bluetooth")},
      {"forgotten with the loudspeaker off", {output("earpiece"), output("bluetooth")},
       routeOf(AudioRouteKind::earpiece, "earpiece"), true, routeOf(AudioRouteKind::bluetooth, "bluetooth")},
      {"no outputs of known ids (a desktop's)", {output("alsa_output.usb")}, std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMediaDevices devices;
    devices.devices = c.outputs;
    PlatformAudioRouter router(devices);
    if (c.selected) await(router.select(*c.selected));
    // Has to follow the select, or there would be no remembered route to drop.
    if (c.speakerOff) router.forgetRoute();
    EXPECT_EQ(await(router.load()).current, c.current);
  }
}

TEST(PlatformAudioRouter, SelectingAsksTheFacilityForAllButTheLoudspeaker) {
  FakeMediaDevices devices;
  PlatformAudioRouter router(devices);
  await(router.select(routeOf(AudioRouteKind::speaker, "speaker")));
  await(router.select(routeOf(AudioRouteKind::wired, "wired-headset")));
  // Two selections, one record: the speaker route causes no selectAudioOutput call, while the
  // wired route passes its device id on.
  EXPECT_EQ(devices.selected, QStringList{"wired-headset"});
}

TEST(PlatformAudioRouter, FailuresAreLoggedAndGiveNoRoutes) {
  FakeMediaDevices devices;
  devices.devices = {output("earpiece")};
  // With this set both fake operations throw, so the earpiece listed above must not show up in the
  // result.
  devices.failing = true;
  PlatformAudioRouter router(devices);
  LogCapture log;
  const AudioRoutes loaded = await(router.load());
  EXPECT_FALSE(loaded.current);
  EXPECT_TRUE(loaded.routes.isEmpty());
  // Returns normally: the exception ends inside the router, and the log line names the kind of the
  // route that failed.
  await(router.select(routeOf(AudioRouteKind::bluetooth, "bluetooth")));
  const QString written = log.lines().join('\n');
  EXPECT_TRUE(written.contains(u"audio routes failed: ")) << written.toStdString();
  EXPECT_TRUE(written.contains(u"audio route bluetooth failed: ")) << written.toStdString();
}

TEST(PlatformAudioRouter, WatchesDeviceChangesOnlyWhileSomeoneListens) {
  FakeMediaDevices devices;
  PlatformAudioRouter router(devices);
  int first = 0;
  int second = 0;
  const int one = router.addChangeListener([&first] { ++first; });
  const int two = router.addChangeListener([&second] { ++second; });
  // The callback is present as soon as listeners exist, stays while one of the two is left and is
  // emptied when the last one goes.
  ASSERT_TRUE(devices.onChange);
  devices.onChange();
  router.removeChangeListener(one);
  EXPECT_TRUE(devices.onChange);
  devices.onChange();
  router.removeChangeListener(two);
  EXPECT_FALSE(devices.onChange);
  // The first change reached both listeners and the second only the one still registered, hence 1
  // and 2.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
