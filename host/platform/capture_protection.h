#pragma once

#include <QString>

namespace velaro::host {

// Keeping the main window out of screenshots and screen recordings. No Linux
// desktop (X11 or Wayland) lets a client exclude its window from capture, so
// this layer only tells that it cannot.
class CaptureProtection {
 public:
  static bool supported() { return false; }
  static QString unsupportedText() {
    return QStringLiteral("screen-capture protection is not available on this desktop");
  }
};

}  // namespace velaro::host
