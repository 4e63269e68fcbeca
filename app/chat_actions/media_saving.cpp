/*
 * Hands a picture to the gallery saver as bytes and a video as a file, writing a temporary one
 * when only bytes are at hand. Saving a whole album repeats this for each eligible message in turn
 * and converts the first exception into the text to show, so its caller gets a string either way.
 */
#include "chat_actions/media_saving.h"

#include <QFile>
#include <QFileInfo>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "store/private_temp.h"

namespace velaro::app {

QCoro::Task<void> saveToGallery(media::MediaSaver& saver, TempFolder temp, models::Message message, QByteArray bytes,
                                QString file) {
  const MediaInfo media = message.media().value_or(MediaInfo{});
  // The dot is -1 when the name has none, and a leading dot does not count as an extension:
  // "a.b.jpg" is saved as "a.b", while ".jpg" and "photo" keep their full names.
  const qsizetype dot = media.name.lastIndexOf(QLatin1Char('.'));
  if (media.kind != u"video") {
    // Named before the await: a temporary inside a co_await is not safe here.
    QString name = dot > 0 ? media.name.left(dot) : media.name;
    co_await saver.saveImage(std::move(bytes), std::move(name));
    co_return;
  }
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    co_await saver.saveVideo(file);
    co_return;
  }
  if (bytes.isEmpty()) co_return;
  // The dot stays in the extension: "clip.mov" gives ".mov", and "clip" falls back to ".mp4".
  const QString extension = dot < 1 ? QStringLiteral(".mp4") : media.name.mid(dot);
  const QString folder = co_await temp();
  const QString path = folder + QStringLiteral("/save_") + message.id() + extension;
  // A copy an interrupted save left gives way.
  QFile::remove(path);
  writePrivateFile(path, bytes);
  // The exception is held back so that the temporary file is deleted on both paths before the
  // caller hears of the failure.
  std::exception_ptr failure;
  try {
    co_await saver.saveVideo(path);
  } catch (...) {
    failure = std::current_exception();
  }
  QFile::remove(path);
  if (failure) std::rethrow_exception(failure);
}

QString gallerySaveFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const media::MediaSaveDenied&) {
    return t(QStringLiteral("没有相册权限，请到系统设置中开启"));
  } catch (...) {
    return t(QStringLiteral("保存失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}});
  }
}

QCoro::Task<QString> saveAllMedia(media::MediaSaver& saver, TempFolder temp, QList<models::Message> messages,
                                  MediaBytesOpener open) {
  try {
    for (const models::Message& message : messages) {
      if (!message.canFavorite() || !message.media() || models::isVoiceMedia(*message.media())) continue;
      QByteArray bytes = co_await open(*message.media());
      // With no file path given, a video takes the route through its bytes.
      co_await saveToGallery(saver, temp, message, std::move(bytes), {});
    }
  } catch (...) {
    // Items saved before the failure stay saved; the text does not mention them.
    co_return gallerySaveFailure(std::current_exception());
  }
  co_return t(QStringLiteral("已保存到相册"));
}

}  // namespace velaro::app
