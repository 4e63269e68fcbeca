#include "services/calls/capture_devices.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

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

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::calls
