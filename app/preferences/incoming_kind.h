#pragma once

#include <QString>

namespace velaro::app {

// The kinds of incoming alert; each plays its own tone.
enum class IncomingKind {
  privateMessage,  // a 1:1 message
  group,           // a group message
  notice,          // a 1:1 message that carries a broadcast's notice id
};

// The tone's asset name, by the kind's position: "message_b", "message_a", "message_c".
inline QString incomingTone(IncomingKind kind) {
  switch (kind) {
    case IncomingKind::privateMessage:
      return QStringLiteral("message_b");
    case IncomingKind::group:
      return QStringLiteral("message_a");
    case IncomingKind::notice:
      return QStringLiteral("message_c");
  }
  return QStringLiteral("message_b");
}

}  // namespace velaro::app
