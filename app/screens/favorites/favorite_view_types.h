/*
 * Gives QML the names of the three favorites view models through gadgets that hold no data of
 * their own. QML_FOREIGN points each gadget at its model, so QML can use the type's properties and
 * enums, while an attempt to create one there fails with the stated reason.
 */
#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/favorites/favorite_detail_model.h"
#include "screens/favorites/favorite_list_model.h"
#include "screens/favorites/note_editor_model.h"

// The favorites' view models as types of the module (see
// view_model_types.h); QML never makes one.
namespace velaro::app::favorite_view_types {

struct FavoriteList {
  Q_GADGET
  QML_FOREIGN(velaro::app::FavoriteListModel)
  QML_NAMED_ELEMENT(FavoriteListModel)
  QML_UNCREATABLE("made by the application root for the column")
};

struct FavoriteDetail {
  Q_GADGET
  QML_FOREIGN(velaro::app::FavoriteDetailModel)
  QML_NAMED_ELEMENT(FavoriteDetailModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct NoteEditor {
  Q_GADGET
  QML_FOREIGN(velaro::app::NoteEditorModel)
  QML_NAMED_ELEMENT(NoteEditorModel)
  QML_UNCREATABLE("made by the application root for the page")
};

}  // namespace velaro::app::favorite_view_types
