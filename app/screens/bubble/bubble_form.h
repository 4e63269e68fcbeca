#pragma once

#include <QString>

#include "models/message.h"
#include "screens/bubble/message_bubble_model.h"

namespace velaro::app {

// How a message shows in a desktop conversation (the bubble's enum, which
// QML picks a form's file by).
using BubbleForm = MessageBubbleModel::BubbleForm;

// namesKnown: the list can name the people in a nudge note.
BubbleForm bubbleForm(const models::Message& message, bool blocked, bool namesKnown);

// The text of the notice pill; sender is empty in 1:1 chats.
QString noticeText(const models::Message& message, bool blocked, const QString& sender);

}  // namespace velaro::app
