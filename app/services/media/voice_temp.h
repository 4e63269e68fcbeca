#pragma once

#include <qcoro/qcorotask.h>

namespace velaro::app::media {

// Deletes the voice recordings' temporary folder of earlier runs; every
// failure is swallowed.
QCoro::Task<void> clearVoiceTemp();

}  // namespace velaro::app::media
