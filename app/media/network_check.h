#pragma once

#include <qcoro/qcorotask.h>

// Whether the device has any network connection; false only when the
// platform reports none of any kind.
namespace velaro::app::media {

QCoro::Task<bool> hasNetwork();

}  // namespace velaro::app::media
