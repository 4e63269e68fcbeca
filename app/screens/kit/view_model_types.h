#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "chat/chat_links_list_model.h"
#include "screens/broadcast/broadcast_member_list_model.h"
#include "screens/broadcast/broadcast_pane_model.h"
#include "screens/broadcast/multi_send_detail_list_model.h"
#include "screens/bubble/message_bubble_model.h"
#include "screens/chat/chat_list_model.h"
#include "screens/chat/chat_pane_model.h"
#include "screens/chat/pinned_bar_model.h"
#include "screens/composer/drop_area_model.h"
#include "screens/group/group_pane_model.h"

// The view models that C++ makes and hands to QML, as types of the module:
// QML files declare their inputs by these names and the bubble picks its
// form by their enums. Their classes live in the area libraries, so they are
// registered here; QML never makes one.
namespace velaro::app::view_model_types {

struct MessageBubble {
  Q_GADGET
  QML_FOREIGN(velaro::app::MessageBubbleModel)
  QML_NAMED_ELEMENT(MessageBubbleModel)
  QML_UNCREATABLE("made by the conversation's list")
};

struct ChatPane {
  Q_GADGET
  QML_FOREIGN(velaro::app::ChatPaneModel)
  QML_NAMED_ELEMENT(ChatPaneModel)
  QML_UNCREATABLE("made by the application root for the pane")
};

struct GroupPane {
  Q_GADGET
  QML_FOREIGN(velaro::app::GroupPaneModel)
  QML_NAMED_ELEMENT(GroupPaneModel)
  QML_UNCREATABLE("made by the application root for the pane")
};

struct BroadcastPane {
  Q_GADGET
  QML_FOREIGN(velaro::app::BroadcastPaneModel)
  QML_NAMED_ELEMENT(BroadcastPaneModel)
  QML_UNCREATABLE("made by the application root for the pane")
};

struct PinnedBar {
  Q_GADGET
  QML_FOREIGN(velaro::app::PinnedBarModel)
  QML_NAMED_ELEMENT(PinnedBarModel)
  QML_UNCREATABLE("made by its pane")
};

struct BroadcastMemberList {
  Q_GADGET
  QML_FOREIGN(velaro::app::BroadcastMemberListModel)
  QML_NAMED_ELEMENT(BroadcastMemberListModel)
  QML_UNCREATABLE("made by its pane")
};

struct MultiSendDetailList {
  Q_GADGET
  QML_FOREIGN(velaro::app::MultiSendDetailListModel)
  QML_NAMED_ELEMENT(MultiSendDetailListModel)
  QML_UNCREATABLE("made by its pane")
};

struct DropArea {
  Q_GADGET
  QML_FOREIGN(velaro::app::DropAreaModel)
  QML_NAMED_ELEMENT(DropAreaModel)
  QML_UNCREATABLE("made by its pane")
};

struct ChatList {
  Q_GADGET
  QML_FOREIGN(velaro::app::ChatListModel)
  QML_NAMED_ELEMENT(ChatListModel)
  QML_UNCREATABLE("made by the application root for the column")
};

struct ChatLinksList {
  Q_GADGET
  QML_FOREIGN(velaro::app::chat::ChatLinksListModel)
  QML_NAMED_ELEMENT(ChatLinksListModel)
  QML_UNCREATABLE("made by its pane")
};

}  // namespace velaro::app::view_model_types
