/*
 * Prepares what the confirmation shows before sending, either rows for files on disk or one
 * picture held in memory. Everything is worked out in the constructors and stays fixed afterwards,
 * so most properties need no change signal. Both constructors size their preview through fitted,
 * each with its own box.
 */
#include "screens/composer/send_confirm_dialog_model.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>
#include <QVariantMap>

#include "l10n/localisation.h"
#include "media/media_kinds.h"
#include "screens/bubble/media_text.h"

namespace velaro::app {
namespace {

const QSize kFilePreviewBox(420, 320);
const QSize kImagePreviewBox(520, 420);

// Read from the header alone; empty when the picture cannot be read.
QSize fitted(QImageReader& reader, QSize box) {
  const QSize size = reader.size();
  if (size.isEmpty()) return {};
  // In the 420x320 box a 300x200 picture keeps its size, while 1600x1200 becomes 420x315: full
  // height would need a width of 426, so the width decides.
  if (size.width() <= box.width() && size.height() <= box.height()) return size;
  return size.scaled(box, Qt::KeepAspectRatio);
}

}  // namespace

SendConfirmDialogModel::SendConfirmDialogModel(QString title, const QList<media::PickedMedia>& files, QObject* parent)
    : DialogModel(parent), title_(std::move(title)) {
  for (const media::PickedMedia& file : files) {
    rows_.append(QVariantMap{{QStringLiteral("name"), file.name},
                             {QStringLiteral("size"), formatSize(file.size)},
                             {QStringLiteral("kind"), mediaKind(file.name)},
                             {QStringLiteral("file"), file.path},
                             {QStringLiteral("url"), QUrl::fromLocalFile(file.path).toString()}});
  }
  // Only a lone file gets the large preview; with several, previewSize_ and previewFile_ stay
  // empty.
  if (files.size() == 1 && mediaKind(files[0].name) == QLatin1String("image")) {
    QImageReader reader(files[0].path);
    previewSize_ = fitted(reader, kFilePreviewBox);
    // The kind comes from the name alone, so a file named as an image may still be unreadable;
    // then no preview file is set.
    if (!previewSize_.isEmpty()) previewFile_ = files[0].path;
  }
}

SendConfirmDialogModel::SendConfirmDialogModel(QString title, QByteArray image, QObject* parent)
    : DialogModel(parent), title_(std::move(title)), image_(std::move(image)) {
  // The buffer reads the member, as the parameter has been moved from. QImageReader opens the
  // buffer itself.
  QBuffer buffer(&image_);
  QImageReader reader(&buffer);
  previewSize_ = fitted(reader, kImagePreviewBox);
}

QString SendConfirmDialogModel::sendLabel() const { return t(QStringLiteral("发送")); }

QString SendConfirmDialogModel::cancelLabel() const { return t(QStringLiteral("取消")); }

QString SendConfirmDialogModel::mediaKind(const QString& fileName) {
  const QString mime = guessMime(fileName).toLower();
  for (const char* kind : {"image", "video", "audio"}) {
    // The slash makes the whole top-level type match: "image/png" gives "image". Anything outside
    // the three kinds ends as "file".
    if (mime.startsWith(QLatin1String(kind) + QLatin1Char('/'))) return QString::fromLatin1(kind);
  }
  return QStringLiteral("file");
}

}  // namespace velaro::app

#include "moc_send_confirm_dialog_model.cpp"
