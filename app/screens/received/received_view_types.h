#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/received/received_list_model.h"

// The received links' and notes' view model as a type of the module (see
// view_model_types.h); QML never makes one.
namespace velaro::app::received_view_types {

struct ReceivedList {
  Q_GADGET
  QML_FOREIGN(velaro::app::ReceivedListModel)
  QML_NAMED_ELEMENT(ReceivedListModel)
  QML_UNCREATABLE("made by the application root for the column or the page")
};

}  // namespace velaro::app::received_view_types
