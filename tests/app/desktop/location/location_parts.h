#pragma once

#include <QStringList>

#include "desktop/desktop_ui_host.h"
#include "desktop/location/desktop_locations.h"
#include "runtime/virtual_clock.h"
#include "app/support/scripted_files.h"

namespace velaro::app::testing {

// Opens nothing; notes the addresses it was given and answers as told.
class RecordingLauncher final : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override {
    opened << url.toString();
    co_return launches;
  }
  QStringList opened;
  bool launches = true;
};

// The window's place dialogs over a UI host on virtual time, a launcher
// that only notes and a clipboard in memory; no web map is set.
struct LocationParts {
  VirtualClock clock;
  DesktopUiHost ui{clock};
  LocationSettings settings;
  RecordingLauncher launcher;
  MemoryClipboard clipboard;
  DesktopLocations locations{ui, settings, launcher, clipboard};
};

}  // namespace velaro::app::testing
