/*
 * Reads the shared network status once per call, without suspending.
 */
#include "media/network_check.h"

#include "network/network_status.h"

namespace velaro::app::media {

QCoro::Task<bool> hasNetwork() { co_return NetworkStatus::instance().online(); }

}  // namespace velaro::app::media
