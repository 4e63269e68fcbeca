#pragma once

#include <QStringList>
#include <optional>

#include "chat_actions/message_options.h"

namespace velaro::app {

// The buttons of the bar that floats beside a hovered bubble.
struct HoverBar {
  QStringList reactions;  // "👍" first; empty: no thumbs-up button
  bool reply = false;
  bool forward = false;  // through the options' "forward", else the pane's own forward
  bool operator==(const HoverBar&) const = default;
};

// canForward: the pane handles forwarding itself (no options) and the
// message can be forwarded.
HoverBar hoverBar(const std::optional<MessageOptions>& options, bool canForward);

}  // namespace velaro::app
