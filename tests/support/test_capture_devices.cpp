/*
 * Puts one GStreamer device provider in place of the machine's and lets tests choose which
 * microphone and camera it offers. A probe lists a device for each kind not set to none, and
 * creating an element from a listed device builds the source that matches the setting at that
 * moment. The settings and the failure switch are atomics shared by the whole process, because
 * tests write them while GStreamer's threads may read them.
 */
#include "support/test_capture_devices.h"

#include <gst/gst.h>

#include <atomic>
#include <stdexcept>

namespace velaro::testing {
namespace {

std::atomic<TestDevice> microphone{TestDevice::none};
std::atomic<TestDevice> camera{TestDevice::none};
// Read again for each buffer that passes a failing source's probe, so setting it takes effect in
// the middle of a stream.
std::atomic<bool> capturesFail{false};

// The buffer never reaches the pipeline and the source is told of an
// error, which ends its streaming.
GstPadProbeReturn failWhenTold(GstPad*, GstPadProbeInfo* info, gpointer) {
  if (!capturesFail) return GST_PAD_PROBE_OK;
  // A probe that returns HANDLED must release the buffer itself; the flow return set below is what
  // the source gets back from its push.
  gst_buffer_unref(GST_PAD_PROBE_INFO_BUFFER(info));
  GST_PAD_PROBE_INFO_DATA(info) = nullptr;
  GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_ERROR;
  return GST_PAD_PROBE_HANDLED;
}

// A source whose device cannot be opened.
struct BrokenSource {
  // GObject needs the parent struct as the first member, because it casts between the types by
  // pointer.
  GstElement parent;
};
struct BrokenSourceClass {
  GstElementClass parent;
};

GstStateChangeReturn failToOpen(GstElement*, GstStateChange transition) {
  // NULL to READY is the step in which an element opens its device, so only that one fails.
  return transition == GST_STATE_CHANGE_NULL_TO_READY ? GST_STATE_CHANGE_FAILURE : GST_STATE_CHANGE_SUCCESS;
}

void initBrokenSourceClass(gpointer klass, gpointer) {
  auto* element = static_cast<GstElementClass*>(klass);
  element->change_state = failToOpen;
  gst_element_class_set_static_metadata(element, "Broken test source", "Source/Video",
                                        "Fails to open its device", "Velaro");
}

GType brokenSourceType() {
  // The local static registers the type once, even when first calls race; GObject refuses a second
  // type of the same name.
  static const GType type =
      g_type_register_static_simple(GST_TYPE_ELEMENT, "VelaroBrokenTestSource", sizeof(BrokenSourceClass),
                                    initBrokenSourceClass, sizeof(BrokenSource), nullptr, GTypeFlags{});
  return type;
}

bool isAudio(GstDevice* device) { return gst_device_has_classes(device, "Audio/Source"); }

GstElement* makeDeviceSource(GstDevice* device, const gchar* name) {
  const bool audio = isAudio(device);
  // The setting is read here and not when the device was listed: a camera listed as working and
  // then set to none gives nullptr.
  const TestDevice kind = (audio ? microphone : camera).load();
  switch (kind) {
    case TestDevice::working:
    case TestDevice::failing: {
      GstElement* source = gst_element_factory_make(audio ? "audiotestsrc" : "videotestsrc", name);
      // A live source delivers in real time, as a capture device does, instead of as fast as the
      // pipeline accepts buffers.
      g_object_set(source, "is-live", TRUE, nullptr);
      if (kind == TestDevice::failing) {
        GstPad* out = gst_element_get_static_pad(source, "src");
        gst_pad_add_probe(out, GST_PAD_PROBE_TYPE_BUFFER, failWhenTold, nullptr, nullptr);
        gst_object_unref(out);
      }
      return source;
    }
    case TestDevice::silent: {
      GstElement* source = gst_element_factory_make("appsrc", name);
      GstCaps* caps =
          gst_caps_from_string(audio ? "audio/x-raw,format=S16LE,rate=48000,channels=1"
                                     : "video/x-raw,format=I420,width=640,height=480,framerate=24/1");
      // Nothing here pushes data into the appsrc, so it has a fixed format but never delivers a
      // buffer.
      g_object_set(source, "is-live", TRUE, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
      gst_caps_unref(caps);
      return source;
    }
    case TestDevice::broken:
      return GST_ELEMENT(g_object_new(brokenSourceType(), "name", name, nullptr));
    case TestDevice::none:
      break;
  }
  return nullptr;
}

struct Device {
  GstDevice parent;
};
struct DeviceClass {
  GstDeviceClass parent;
};

void initDeviceClass(gpointer klass, gpointer) {
  static_cast<GstDeviceClass*>(klass)->create_element = makeDeviceSource;
}

GType deviceType() {
  static const GType type =
      g_type_register_static_simple(GST_TYPE_DEVICE, "VelaroTestCaptureDevice", sizeof(DeviceClass),
                                    initDeviceClass, sizeof(Device), nullptr, GTypeFlags{});
  return type;
}

// The device class passed here is what isAudio tests later, so it decides whether the microphone
// or the camera setting applies.
GstDevice* listedDevice(const char* name, const char* deviceClass, const char* media) {
  GstCaps* caps = gst_caps_new_empty_simple(media);
  gpointer device =
      g_object_new(deviceType(), "display-name", name, "device-class", deviceClass, "caps", caps, nullptr);
  gst_caps_unref(caps);
  return GST_DEVICE(device);
}

GList* probeTestDevices(GstDeviceProvider*) {
  // A null list is GLib's empty list, so with both kinds set to none the probe reports no devices.
  GList* devices = nullptr;
  if (microphone != TestDevice::none) {
    devices = g_list_append(devices, listedDevice("Test microphone", "Audio/Source", "audio/x-raw"));
  }
  if (camera != TestDevice::none) {
    devices = g_list_append(devices, listedDevice("Test camera", "Video/Source", "video/x-raw"));
  }
  return devices;
}

struct Provider {
  GstDeviceProvider parent;
};
struct ProviderClass {
  GstDeviceProviderClass parent;
};

void initProviderClass(gpointer klass, gpointer) {
  auto* provider = static_cast<GstDeviceProviderClass*>(klass);
  provider->probe = probeTestDevices;
  gst_device_provider_class_set_static_metadata(provider, "Test capture devices", "Source/Audio/Video",
                                                "Lists the devices the test sets", "Velaro");
}

GType providerType() {
  static const GType type = g_type_register_static_simple(
      GST_TYPE_DEVICE_PROVIDER, "VelaroTestCaptureProvider", sizeof(ProviderClass), initProviderClass,
      sizeof(Provider), nullptr, GTypeFlags{});
  return type;
}

gboolean registerTestDevices(GstPlugin* plugin) {
  return gst_device_provider_register(plugin, "velarotestcapture", GST_RANK_PRIMARY, providerType());
}

}  // namespace

void useTestCaptureDevices() {
  // The static runs the setup once and remembers its outcome: after a failure, each later call
  // throws as well.
  static const bool registered = [] {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
    // Collected before the test provider is registered, so the loop lowers the machine's providers
    // and leaves the test's own at primary rank.
    GList* machine = gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE);
    for (GList* item = machine; item; item = item->next) {
      gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(item->data), GST_RANK_NONE);
    }
    gst_plugin_feature_list_free(machine);
    return gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "velarotestcapture",
                                      "Capture devices of the tests", registerTestDevices, "1.0", "LGPL",
                                      "velaro", "velaro", "https://velaro.invalid") == TRUE;
  }();
  if (!registered) throw std::runtime_error("the test capture devices could not be registered");
}

void setTestMicrophone(TestDevice device) {
  microphone = device;
  // The switch is shared, so setting the microphone also ends the failure for a camera set to
  // failing.
  capturesFail = false;
}
void setTestCamera(TestDevice device) {
  camera = device;
  capturesFail = false;
}
// Affects only sources created as failing, since the others carry no probe that reads the switch.
void failTestCaptures() { capturesFail = true; }

}  // namespace velaro::testing
