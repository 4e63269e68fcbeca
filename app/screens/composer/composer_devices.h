#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include "camera/camera.h"
#include "media/outbox_entry.h"
#include "runtime/clock.h"
#include "screens/composer/send_confirm_sheet.h"
#include "screens/composer/voice_changer_sheet.h"
#include "ui/clipboard.h"

// What the composer takes from the desktop besides the conversation: the
// file picker, the clipboard, the clock, the voice changer, the send
// confirmations with previews and the camera.
namespace velaro::app {

enum class PickKind { media, images, any };

class FilePicker {
 public:
  virtual ~FilePicker() = default;
  // The chosen files (read later through their read function); empty when
  // nothing was chosen. Throws when the picker cannot open.
  virtual QCoro::Task<QList<media::PickedMedia>> pick(PickKind kind, bool multiple) = 0;
};

// The open dialog's file types for the kind, in the language shown; empty
// for any file.
QString pickFilter(PickKind kind);

// The system's open dialog; needs a widget application.
class WindowFilePicker final : public FilePicker {
 public:
  QCoro::Task<QList<media::PickedMedia>> pick(PickKind kind, bool multiple) override;
};

// A file on disk as a pick: its name and size now, its bytes read when needed.
media::PickedMedia pickedFile(const QString& path);

struct ComposerDevices {
  FilePicker& picker;
  Clipboard& clipboard;
  Clock& clock;
  VoiceChangerSheet* voiceChanger = nullptr;  // none: no voice changer entry
  SendConfirmSheet* sendConfirm = nullptr;    // none: plain questions with names and sizes
  camera::Camera* camera = nullptr;           // none: no camera tile
};

}  // namespace velaro::app
