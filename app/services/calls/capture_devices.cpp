#include "services/calls/capture_devices.h"

#include <gst/gst.h>

#include "runtime/errors.h"
#include "services/calls/rtc_backend.h"

namespace velaro::app::calls {
namespace {

// The source element the environment names for the kind, empty for the
// machine's device.
QByteArray configuredSource(const QString& kind) {
  return qgetenv(kind == QLatin1String("audio") ? "SORVANI_AUDIO_SOURCE" : "SORVANI_VIDEO_SOURCE").trimmed();
}

const char* deviceClassOf(const QString& kind) {
  return kind == QLatin1String("audio") ? "Audio/Source" : "Video/Source";
}

bool isDefaultDevice(GstDevice* device) {
  GstStructure* properties = gst_device_get_properties(device);
  gboolean isDefault = FALSE;
  if (properties) {
    gst_structure_get_boolean(properties, "is-default", &isDefault);
    gst_structure_free(properties);
  }
  return isDefault;
}

// The device of the class that a capture uses, ref held; none without one.
// A monitor of its own for each question, dropped after the answer.
GstDevice* captureDevice(const char* deviceClass) {
  if (!startRtcFacility()) return nullptr;
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
  GList* devices = gst_device_monitor_get_devices(monitor);
  GstDevice* chosen = nullptr;
  for (GList* item = devices; item && !chosen; item = item->next) {
    if (isDefaultDevice(GST_DEVICE(item->data))) chosen = GST_DEVICE(gst_object_ref(item->data));
  }
  if (!chosen && devices) chosen = GST_DEVICE(gst_object_ref(devices->data));
  g_list_free_full(devices, gst_object_unref);
  gst_object_unref(monitor);
  return chosen;
}

}  // namespace

bool captureDevicePresent(const char* deviceClass) {
  const QString kind =
      qstrcmp(deviceClass, "Audio/Source") == 0 ? QStringLiteral("audio") : QStringLiteral("video");
  if (!configuredSource(kind).isEmpty()) return true;
  GstDevice* device = captureDevice(deviceClass);
  if (device) gst_object_unref(device);
  return device != nullptr;
}

QCoro::Task<bool> desktopMicPermission() { co_return true; }

GstElement* makeCaptureSource(const QString& kind) {
  const QByteArray configured = configuredSource(kind);
  if (configured.isEmpty()) {
    GstDevice* device = captureDevice(deviceClassOf(kind));
    if (!device) return nullptr;
    GstElement* element = gst_device_create_element(device, nullptr);
    gst_object_unref(device);
    return element;
  }
  // Only a source element: the name never builds a pipeline of its own.
  GstElementFactory* factory = gst_element_factory_find(configured.constData());
  const bool source = factory && gst_element_factory_list_is_type(factory, GST_ELEMENT_FACTORY_TYPE_SRC);
  GstElement* element = source ? gst_element_factory_create(factory, nullptr) : nullptr;
  if (factory) gst_object_unref(factory);
  if (!element) {
    throw StateError(QStringLiteral("not a GStreamer source for ") + kind + QStringLiteral(": ") +
                     QString::fromUtf8(configured));
  }
  // A generated source runs at the pace of the clock, as a device does.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "is-live")) {
    g_object_set(element, "is-live", TRUE, nullptr);
  }
  return element;
}

}  // namespace velaro::app::calls
