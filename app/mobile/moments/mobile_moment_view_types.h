#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "mobile/moments/moment_comment_input_model.h"
#include "mobile/moments/moment_tiles_model.h"

// The mobile moment pages' own view models as types of the module (see
// view_model_types.h); QML never makes one.
namespace velaro::app::mobile_moment_view_types {

struct MomentTiles {
  Q_GADGET
  QML_FOREIGN(velaro::app::MomentTilesModel)
  QML_NAMED_ELEMENT(MomentTilesModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct MomentCommentInput {
  Q_GADGET
  QML_FOREIGN(velaro::app::MomentCommentInputModel)
  QML_NAMED_ELEMENT(MomentCommentInputModel)
  QML_UNCREATABLE("made by the tiles it comments on")
};

}  // namespace velaro::app::mobile_moment_view_types
