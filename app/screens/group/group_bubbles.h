#pragma once

#include "group_actions/group_chat_actions.h"
#include "screens/bubble/conversation_bubbles.h"

namespace velaro::app {

// How a group's bubbles show its members: the sender's name and avatar on
// received messages, mentions as names, quotes, reactions without blocked
// members, the group's menu, and nudging and opening a sender while the
// group is usable. The actions outlive the look.
ConversationBubbles::ThreadLook groupBubbleLook(GroupChatActions& actions);

}  // namespace velaro::app
