#pragma once

#include <QStringList>

#include "places/location_links.h"

namespace velaro::app::testing {

// Opens nothing; notes the addresses it was given.
class RecordingLauncher final : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override {
    opened << url.toString();
    co_return true;
  }
  QStringList opened;
};

}  // namespace velaro::app::testing
