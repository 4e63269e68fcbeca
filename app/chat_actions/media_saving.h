#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>
#include <functional>

#include "chat_actions/viewer_actions.h"
#include "media/gallery_saver.h"
#include "models/message.h"

// Chat pictures and videos saved into the user's gallery: one from a viewer
// page, or all of an album at once.
namespace velaro::app {

// Where a video given as bytes is written before it is saved: the app's
// temporary folder.
using TempFolder = std::function<QCoro::Task<QString>()>;

// A picture saves its bytes, named by the media's name without its
// extension; a video its file when it exists, else its bytes through a
// temporary "save_<id><ext>" file deleted afterwards. Nothing without
// either. Throws what the saver throws.
QCoro::Task<void> saveToGallery(media::MediaSaver& saver, TempFolder temp, models::Message message, QByteArray bytes,
                                QString file);

// What a failed save says: the gallery's refusal, or "保存失败：…".
QString gallerySaveFailure(const std::exception_ptr& failure);

// Saves every message that can be favourited and is not a voice clip, in
// order, stopping at the first failure; the text to show afterwards.
QCoro::Task<QString> saveAllMedia(media::MediaSaver& saver, TempFolder temp, QList<models::Message> messages,
                                  MediaBytesOpener open);

}  // namespace velaro::app
