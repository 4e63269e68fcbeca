#include "services/calls/capture_devices.h"

#include <gst/gst.h>
#include <qcoro/qcorofuture.h>

#include <QtConcurrent/QtConcurrentRun>

#include "runtime/errors.h"
#include "services/calls/rtc_backend.h"

namespace velaro::app::calls {
namespace {

// The source element the environment names for the kind, empty for the
// machine's device.
QByteArray configuredSource(const QString& kind) {
  return qgetenv(kind == QLatin1String("audio") ? "SORVANI_AUDIO_SOURCE" : "SORVANI_VIDEO_SOURCE").trimmed();
}

}  // namespace

bool captureDevicePresent(const char* deviceClass) {
  const QString kind = qstrcmp(deviceClass, "Audio/Source") == 0 ? QStringLiteral("audio") : QStringLiteral("video");
  if (!configuredSource(kind).isEmpty()) return true;
  if (!startRtcFacility()) return false;
  // A monitor of its own for each question, dropped after the answer.
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
  GList* devices = gst_device_monitor_get_devices(monitor);
  const bool present = devices != nullptr;
  g_list_free_full(devices, gst_object_unref);
  gst_object_unref(monitor);
  return present;
}

QCoro::Task<bool> microphonePresent() {
  QFuture<bool> probing = QtConcurrent::run([] { return captureDevicePresent("Audio/Source"); });
  co_return co_await probing;
}

GstElement* makeCaptureSource(const QString& kind) {
  const QByteArray configured = configuredSource(kind);
  if (configured.isEmpty()) {
    return gst_element_factory_make(kind == QLatin1String("audio") ? "autoaudiosrc" : "v4l2src", nullptr);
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
