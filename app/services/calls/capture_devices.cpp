#include "services/calls/capture_devices.h"

#include <gst/gst.h>
#include <qcoro/qcorofuture.h>

#include <QtConcurrent/QtConcurrentRun>

#include "services/calls/rtc_backend.h"

namespace velaro::app::calls {

bool captureDevicePresent(const char* deviceClass) {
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

}  // namespace velaro::app::calls
