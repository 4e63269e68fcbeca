#pragma once

#include <QString>

#include "models/thread.h"

namespace velaro::app {

// The first message of the thread with the id, or null.
inline const models::Message* findMessage(const models::Thread& thread, const QString& id) {
  for (const models::Message& message : thread.messages()) {
    if (message.id() == id) return &message;
  }
  return nullptr;
}

}  // namespace velaro::app
