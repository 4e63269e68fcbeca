/*
 * Hands on a favorite's first media file by way of a folder that keeps one file at a time.
 * shareFavoriteFile waits for the decrypted copy, has placeInShareFolder move it and passes the
 * new path to handOver; an exception at any of these steps skips the rest and ends in the same
 * snack bar.
 */
#include "favorites/favorite_sharing.h"

#include <QFile>
#include <QFileInfo>
#include <exception>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/errors.h"
#include "store/file_error.h"
#include "store/private_temp.h"
#include "store/store_folders.h"
#include "ui/feedback.h"

namespace velaro::app::favorites {

QCoro::Task<QString> placeInShareFolder(QString copy) {
  const QString folder = co_await appTempDirectory() + QLatin1Char('/') + QLatin1String(kShareFolderName);
  // Must come before the move: QFile::rename and QFile::copy do not overwrite, so an earlier file
  // of the same name would make both fail.
  removeFolder(folder);
  makePrivateFolder(folder);
  const QString shared = folder + QLatin1Char('/') + QFileInfo(copy).fileName();
  // A move across file systems fails; the copy then stands in.
  if (!QFile::rename(copy, shared)) {
    QFile from(copy);
    if (!from.copy(shared)) throw FileError(QStringLiteral("copy"), shared, from.errorString());
  }
  // Runs once the file is in its new place, so a failure to clean up does not spoil the share.
  try {
    removeFolder(QFileInfo(copy).path());
  } catch (const FileError&) {
    // What is left goes with the private folder's next sweep.
  }
  co_return shared;
}

QCoro::Task<void> shareFavoriteFile(FavoriteContext context, AccountPtr account, models::FavItem item,
                                    FileHandOver handOver) {
  std::exception_ptr failure;
  try {
    if (item.media.isEmpty()) throw StateError(QStringLiteral("favorite file missing"));
    QCoro::Task<QString> opening = context.state.favorites().openMediaFile(account, item.media.first());
    const QString copy = co_await withProgress(context.ui, std::move(opening));
    co_await handOver(co_await placeInShareFolder(copy));
  } catch (...) {
    failure = std::current_exception();
  }
  // The screen matters for the message alone: if it closes during the decryption, the file is
  // still handed on.
  if (failure && context.shown()) {
    showSnack(context.ui, t(QStringLiteral("打开失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
  }
}

}  // namespace velaro::app::favorites
