#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>

#include "favorites/favorite_actions.h"
#include "models/favorites.h"

namespace velaro::app::favorites {

// Gives a plaintext file to whatever the platform hands files on to.
using FileHandOver = std::function<QCoro::Task<void>(QString path)>;

// The folder below the private temporary folder that holds the one file
// handed on last.
inline constexpr auto kShareFolderName = "share";

// Moves the decrypted copy into the share folder, emptied first, and removes
// the folder the copy was made in; the file's new path. A FileError when the
// file cannot be placed there.
QCoro::Task<QString> placeInShareFolder(QString copy);

// Hands the favorite's file on: decrypted behind the progress into the
// share folder, which is emptied first so that it keeps only this one, then
// given to handOver. Any failure says "打开失败：{p0}" while the screen is there.
QCoro::Task<void> shareFavoriteFile(FavoriteContext context, AccountPtr account, models::FavItem item,
                                    FileHandOver handOver);

}  // namespace velaro::app::favorites
