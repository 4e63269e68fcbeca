#pragma once

#include "places/location_links.h"

namespace velaro::app::testing {

// Opens no web page, for pages whose links no test follows.
class NoBrowser final : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl) override { co_return false; }
};

}  // namespace velaro::app::testing
