/*
 * Turns a message's options into the buttons of its hover bar; without options only the forward
 * button can show, as canForward decides.
 */
#include "screens/bubble/hover_bar.h"

namespace velaro::app {

HoverBar hoverBar(const std::optional<MessageOptions>& options, bool canForward) {
  HoverBar bar;
  if (!options) {
    bar.forward = canForward;
    return bar;
  }
  const QString thumbsUp = QStringLiteral("👍");
  if (options->reactions.contains(thumbsUp)) bar.reactions.append(thumbsUp);
  // The thumbs-up is left out here so it does not show twice.
  for (const QString& reaction : options->reactions) {
    if (reaction != thumbsUp) bar.reactions.append(reaction);
  }
  bar.reply = options->has(QStringLiteral("reply"));
  bar.forward = options->has(QStringLiteral("forward"));
  return bar;
}

}  // namespace velaro::app
