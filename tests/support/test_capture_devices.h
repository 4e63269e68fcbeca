#pragma once

// Capture devices of the test's choosing behind GStreamer's device monitor,
// so that the real device backend probes, creates and starts them as it
// does the machine's: the machine's own device providers are set aside for
// the whole process.
namespace velaro::testing {

enum class TestDevice {
  none,     // not listed
  working,  // a live test tone or test picture
  broken,   // listed, but its source fails to open
  silent,   // opens, and never sends anything
  failing,  // a live test tone or test picture until failTestCaptures()
};

// Once per process, before the first capture.
void useTestCaptureDevices();
void setTestMicrophone(TestDevice device);
void setTestCamera(TestDevice device);
// From now on the failing devices fail as a broken device does mid-stream:
// the source posts its error and ends its stream. Setting a device again
// makes them work again.
void failTestCaptures();

}  // namespace velaro::testing
