#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/group_proposals/group_proposals_model.h"
#include "screens/group_proposals/proposal_toast_model.h"

// The group proposals' view models as types of the module (see
// view_model_types.h); QML never makes one.
namespace velaro::app::group_proposals_view_types {

struct GroupProposals {
  Q_GADGET
  QML_FOREIGN(velaro::app::GroupProposalsModel)
  QML_NAMED_ELEMENT(GroupProposalsModel)
  QML_UNCREATABLE("made by the application root for the panel")
};

struct ProposalToast {
  Q_GADGET
  QML_FOREIGN(velaro::app::ProposalToastModel)
  QML_NAMED_ELEMENT(ProposalToastModel)
  QML_UNCREATABLE("made by the application root for the toast")
};

}  // namespace velaro::app::group_proposals_view_types
