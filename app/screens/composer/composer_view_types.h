#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/composer/composer_model.h"
#include "screens/composer/emoji_panel_model.h"
#include "screens/composer/sticker_page_model.h"

// The composer's view models as types of the module (see
// view_model_types.h); QML never makes one.
namespace velaro::app::composer_view_types {

struct Composer {
  Q_GADGET
  QML_FOREIGN(velaro::app::ComposerModel)
  QML_NAMED_ELEMENT(ComposerModel)
  QML_UNCREATABLE("made by its pane")
};

struct EmojiPanel {
  Q_GADGET
  QML_FOREIGN(velaro::app::EmojiPanelModel)
  QML_NAMED_ELEMENT(EmojiPanelModel)
  QML_UNCREATABLE("made by its composer")
};

struct StickerPage {
  Q_GADGET
  QML_FOREIGN(velaro::app::StickerPageModel)
  QML_NAMED_ELEMENT(StickerPageModel)
  QML_UNCREATABLE("made by its emoji panel")
};

}  // namespace velaro::app::composer_view_types
