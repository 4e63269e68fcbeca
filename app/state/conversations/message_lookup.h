#pragma once

#include <QString>

#include "models/thread.h"

namespace velaro::app {

// The newest message of the thread with the id, or null; older history is
// read as needed.
inline const models::Message* findMessage(const models::Thread& thread, const QString& id) { return thread.find(id); }

}  // namespace velaro::app
