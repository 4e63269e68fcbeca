#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "desktop/bubble/message_bubble_model.h"

// The view models that C++ makes and hands to QML, as types of the module:
// QML files declare them by name and the bubble picks its form by their
// enums. Their classes live in the area libraries, so they are registered
// here; QML never makes one.
namespace velaro::app::view_model_types {

struct MessageBubble {
  Q_GADGET
  QML_FOREIGN(velaro::app::MessageBubbleModel)
  QML_NAMED_ELEMENT(MessageBubbleModel)
  QML_UNCREATABLE("made by the conversation's list")
};

}  // namespace velaro::app::view_model_types
