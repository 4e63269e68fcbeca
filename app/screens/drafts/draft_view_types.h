#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/drafts/group_draft_pane_model.h"

// The group draft pane's view model as a type of the module (see
// view_model_types.h); QML never makes one.
namespace velaro::app::draft_view_types {

struct GroupDraftPane {
  Q_GADGET
  QML_FOREIGN(velaro::app::GroupDraftPaneModel)
  QML_NAMED_ELEMENT(GroupDraftPaneModel)
  QML_UNCREATABLE("made by the application root for the pane")
};

}  // namespace velaro::app::draft_view_types
