/*
 * Fills in the group's part of a bubble's input. The look runs for one stored message at a time,
 * asks the group's actions for names, quotes, reactions and menus, and writes the answers into the
 * input. The name lookup it leaves there keeps a reference to the actions too.
 */
#include "screens/group/group_bubbles.h"

#include <algorithm>

#include "chat/message_tests.h"
#include "group_actions/group_helpers.h"

namespace velaro::app {
namespace {

std::optional<ReplyQuote> quoteIn(const GroupChatActions& actions, const models::Message& message) {
  if (message.reply().isEmpty()) return std::nullopt;
  // Older history is read back to the message quoted.
  const models::Message* found = actions.group()->find(message.reply());
  // The quoted message can't be found: the quote still shows, with the sender text for null, no
  // content and a final false.
  if (!found) return ReplyQuote{actions.replySender(nullptr), std::nullopt, std::nullopt, false};
  // A blocked sender's message is quoted by its note, not its content.
  const QString summary = actions.quoteSummary(found);
  std::optional<QString> instead;
  if (summary != chat::replySummary(found)) instead = summary;
  return ReplyQuote{actions.replySender(found), *found, instead, true};
}

}  // namespace

ConversationBubbles::ThreadLook groupBubbleLook(GroupChatActions& actions) {
  return [&actions](const models::Message& stored, BubbleInput& input) {
    // `stored` decides sender, blocking, quote and reactions; `shown`, the input's own message,
    // gives the mentions and the single message's menu.
    const models::Message& shown = input.message;
    const QString from = stored.from();
    // Without a sender id a message gets no name and no avatar tap.
    const bool received = !stored.out() && !from.isEmpty();
    input.blocked = blockedInGroup(*actions.account(), stored);
    input.favorited = actions.isFavorited({stored});
    if (received) input.sender = actions.memberName(from);
    input.nameOf = [&actions](const QString& sid) { return actions.memberName(sid); };
    if (!shown.mentions().isEmpty()) {
      MentionedText mentioned = actions.mentionedText(shown);
      input.shownText = std::move(mentioned.text);
      input.mentions = std::move(mentioned.mentions);
    }
    input.quote = quoteIn(actions, stored);
    input.reactions = actions.reactionsOf(stored).value_or(models::Thread::ReactionList{});
    input.options = input.album.isEmpty() ? actions.messageOptions(shown) : actions.albumOptions(input.album);
    input.handlers.call = false;
    input.handlers.openBurn = false;
    input.handlers.nudge = actions.usable() && !from.isEmpty();
    input.handlers.avatar = received;
  };
}

}  // namespace velaro::app
