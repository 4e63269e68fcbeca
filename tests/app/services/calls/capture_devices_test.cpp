#include "services/calls/capture_devices.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "support/qt_await.h"
#include "services/calls/rtc_backend.h"

// The monitor is asked through a device provider of the test's own, the
// machine's providers set aside, so that the answer does not depend on the
// machine's sound card.
namespace velaro::app::calls {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

bool microphoneListed = false;

struct TestDevice {
  GstDevice parent;
};
struct TestDeviceClass {
  GstDeviceClass parent;
};
struct TestProvider {
  GstDeviceProvider parent;
};
struct TestProviderClass {
  GstDeviceProviderClass parent;
};

GType testDeviceType() {
  static const GType type = g_type_register_static_simple(
      GST_TYPE_DEVICE, "VelaroCaptureTestDevice", sizeof(TestDeviceClass), nullptr, sizeof(TestDevice), nullptr,
      GTypeFlags{});
  return type;
}

GList* probeTestMicrophones(GstDeviceProvider*) {
  if (!microphoneListed) return nullptr;
  GstCaps* caps = gst_caps_new_empty_simple("audio/x-raw");
  gpointer device = g_object_new(testDeviceType(), "display-name", "Test microphone", "device-class",
                                 "Audio/Source", "caps", caps, nullptr);
  gst_caps_unref(caps);
  return g_list_append(nullptr, device);
}

void initTestProviderClass(gpointer klass, gpointer) {
  auto* provider = static_cast<GstDeviceProviderClass*>(klass);
  provider->probe = probeTestMicrophones;
  gst_device_provider_class_set_static_metadata(provider, "Test microphones", "Audio/Source",
                                                "Lists one microphone when the test says so", "Velaro");
}

GType testProviderType() {
  static const GType type = g_type_register_static_simple(
      GST_TYPE_DEVICE_PROVIDER, "VelaroCaptureTestProvider", sizeof(TestProviderClass), initTestProviderClass,
      sizeof(TestProvider), nullptr, GTypeFlags{});
  return type;
}

gboolean registerTestProvider(GstPlugin* plugin) {
  return gst_device_provider_register(plugin, "velarotestmicrophones", GST_RANK_PRIMARY, testProviderType());
}

class CaptureDevices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(startRtcFacility());
    GList* machine = gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE);
    for (GList* item = machine; item; item = item->next) {
      gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(item->data), GST_RANK_NONE);
    }
    gst_plugin_feature_list_free(machine);
    ASSERT_TRUE(gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "velarotestdevices",
                                           "Capture devices of the tests", registerTestProvider, "1.0", "LGPL",
                                           "velaro", "velaro", "https://velaro.invalid"));
  }
};

TEST_F(CaptureDevices, AListedMicrophoneIsOneThatMayBeUsed) {
  struct Case {
    const char* name;
    bool listed;
    const char* deviceClass;
    bool present;
  };
  const Case cases[] = {
      {"a microphone is listed", true, "Audio/Source", true},
      {"no microphone is listed", false, "Audio/Source", false},
      {"a microphone is no camera", true, "Video/Source", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    microphoneListed = c.listed;
    EXPECT_EQ(captureDevicePresent(c.deviceClass), c.present);
  }
}

TEST_F(CaptureDevices, TheCallMediaAsksOffTheMainThread) {
  microphoneListed = true;
  EXPECT_TRUE(await(microphonePresent()));
  microphoneListed = false;
  EXPECT_FALSE(await(microphonePresent()));
}

// The environment names the element a capture starts from, for the whole run.
class NamedSource {
 public:
  NamedSource(const char* variable, const char* factory) : variable_(variable) { qputenv(variable, factory); }
  ~NamedSource() { qunsetenv(variable_); }
  NamedSource(const NamedSource&) = delete;
  NamedSource& operator=(const NamedSource&) = delete;

 private:
  const char* variable_;
};

QString factoryOf(GstElement* element) {
  return QString::fromUtf8(GST_OBJECT_NAME(gst_element_get_factory(element)));
}

TEST_F(CaptureDevices, ANamedSourceIsCapturedFromAndCountsAsPresent) {
  microphoneListed = false;
  const NamedSource audio("SORVANI_AUDIO_SOURCE", "audiotestsrc");
  const NamedSource video("SORVANI_VIDEO_SOURCE", " videotestsrc ");
  EXPECT_TRUE(captureDevicePresent("Audio/Source"));
  EXPECT_TRUE(await(microphonePresent()));
  EXPECT_TRUE(captureDevicePresent("Video/Source"));
  for (const QString& kind : {QStringLiteral("audio"), QStringLiteral("video")}) {
    SCOPED_TRACE(kind.toStdString());
    auto* source = GST_ELEMENT(gst_object_ref_sink(makeCaptureSource(kind)));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(factoryOf(source), kind == u"audio" ? u"audiotestsrc" : u"videotestsrc");
    gboolean live = FALSE;
    g_object_get(source, "is-live", &live, nullptr);
    EXPECT_TRUE(live) << "a generated source keeps the clock's pace";
    gst_object_unref(source);
  }
}

TEST_F(CaptureDevices, ANameThatIsNoSourceIsRefusedByName) {
  for (const char* named : {"videoconvert", "no-such-element", "videotestsrc ! fakesink"}) {
    SCOPED_TRACE(named);
    const NamedSource video("SORVANI_VIDEO_SOURCE", named);
    try {
      gst_object_unref(gst_object_ref_sink(makeCaptureSource(QStringLiteral("video"))));
      ADD_FAILURE() << "no failure";
    } catch (const StateError& refused) {
      EXPECT_TRUE(refused.message().contains(QString::fromUtf8(named))) << refused.message().toStdString();
    }
  }
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
