#include "services/calls/call_services.h"

namespace velaro::app::calls {

QCoro::Task<nlohmann::json> NoTurnClient::fetch(DeviceKeys, QString) { co_return nlohmann::json::array(); }

QCoro::Task<bool> noMicPermission() { co_return false; }

}  // namespace velaro::app::calls
