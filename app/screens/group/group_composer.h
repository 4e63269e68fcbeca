#pragma once

#include <memory>

#include "group_actions/group_chat_actions.h"
#include "screens/composer/composer_model.h"

namespace velaro::app {

// The composer of a group pane: every send goes through the group's
// actions, "@" picks a member, and only admins send pinned. The actions'
// focus and keyboard requests reach its field; they and the state outlive it.
std::unique_ptr<ComposerModel> groupComposer(GroupChatActions& actions, AppState& state, ChatSheets& sheets,
                                             UiHost& ui, QObject* parent = nullptr);

}  // namespace velaro::app
