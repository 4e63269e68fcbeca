#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "mobile/favorites/favorites_screen_model.h"
#include "mobile/settings/note_edit_model.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/composer/hold_to_talk.h"

// The phone pages' view models from the area libraries as types of the module
// (see view_model_types.h); QML never makes one.
namespace velaro::app::mobile_view_types {

struct FavoritesScreen {
  Q_GADGET
  QML_FOREIGN(velaro::app::FavoritesScreenModel)
  QML_NAMED_ELEMENT(FavoritesScreenModel)
  QML_UNCREATABLE("made by the application root for the page or the picker")
};

struct NoteEdit {
  Q_GADGET
  QML_FOREIGN(velaro::app::NoteEditModel)
  QML_NAMED_ELEMENT(NoteEditModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct HoldToTalkGesture {
  Q_GADGET
  QML_FOREIGN(velaro::app::HoldToTalk)
  QML_NAMED_ELEMENT(HoldToTalk)
  QML_UNCREATABLE("made by its composer")
};

struct PageStack {
  Q_GADGET
  QML_FOREIGN(velaro::app::MobilePageStack)
  QML_NAMED_ELEMENT(MobilePageStack)
  QML_UNCREATABLE("the process's own, handed out by the phone's home")
};

}  // namespace velaro::app::mobile_view_types
