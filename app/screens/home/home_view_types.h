#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/home/home_model.h"

// The home's model as a type of the module, for the pages that are handed
// it (see view_model_types.h); QML never makes one.
namespace velaro::app::home_view_types {

struct Home {
  Q_GADGET
  QML_FOREIGN(velaro::app::HomeModel)
  QML_NAMED_ELEMENT(HomeModel)
  QML_UNCREATABLE("made by the application root for the home")
};

}  // namespace velaro::app::home_view_types
