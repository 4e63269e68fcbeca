#pragma once

#include <QString>

namespace velaro::app::messaging {

// The reactions a message can carry: "OK", "👍", "GOT IT", "🤝", "😭", "😊".
bool isAcceptedReaction(const QString& value);

}  // namespace velaro::app::messaging
