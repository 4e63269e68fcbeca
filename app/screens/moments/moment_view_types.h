/*
 * Makes the moment view models known to QML by name, without touching the model classes
 * themselves. Each struct is an empty gadget that carries the registration macros: QML_FOREIGN
 * points them at the real class, and QML_UNCREATABLE makes QML refuse to create one, with the
 * given text as the error. The objects themselves are made in C++ and handed to the pages.
 */
#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/moments/friend_feed_model.h"
#include "screens/moments/moment_column_list_model.h"
#include "screens/moments/moment_composer_model.h"
#include "screens/moments/moment_detail_model.h"
#include "screens/moments/moment_notices_model.h"
#include "screens/moments/moments_pane_model.h"

// The moment view models as types of the module, for the pages that declare
// their inputs by them (see view_model_types.h); QML never makes one.
namespace velaro::app::moment_view_types {

// QML sees the name MomentsPaneModel, not the name of this struct, so pages that use the type
// break if the named element changes.
struct MomentsPane {
  Q_GADGET
  QML_FOREIGN(velaro::app::MomentsPaneModel)
  QML_NAMED_ELEMENT(MomentsPaneModel)
  QML_UNCREATABLE("made by the application root for the page")
};

// The rows property of MomentsPaneModel is a pointer to this type, so QML needs it registered to
// know what it gets.
struct MomentColumn {
  Q_GADGET
  QML_FOREIGN(velaro::app::MomentColumnListModel)
  QML_NAMED_ELEMENT(MomentColumnListModel)
  QML_UNCREATABLE("made by the moments column's model")
};

struct MomentNotices {
  Q_GADGET
  QML_FOREIGN(velaro::app::MomentNoticesModel)
  QML_NAMED_ELEMENT(MomentNoticesModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct MomentComposer {
  Q_GADGET
  QML_FOREIGN(velaro::app::MomentComposerModel)
  QML_NAMED_ELEMENT(MomentComposerModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct FriendFeed {
  Q_GADGET
  QML_FOREIGN(velaro::app::FriendFeedModel)
  QML_NAMED_ELEMENT(FriendFeedModel)
  QML_UNCREATABLE("made by the application root for the friend's page")
};

struct FriendFeedList {
  Q_GADGET
  QML_FOREIGN(velaro::app::FriendFeedListModel)
  QML_NAMED_ELEMENT(FriendFeedListModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct MomentDetail {
  Q_GADGET
  QML_FOREIGN(velaro::app::MomentDetailModel)
  QML_NAMED_ELEMENT(MomentDetailModel)
  QML_UNCREATABLE("made by the application root for the page")
};

}  // namespace velaro::app::moment_view_types
