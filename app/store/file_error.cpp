/*
 * Composes the message before the path moves into its member, as bases initialise first.
 */
#include "store/file_error.h"

#include <utility>

namespace velaro::app {

FileError::FileError(const QString& operation, QString path, const QString& reason)
    : std::runtime_error((operation + " " + path + ": " + reason).toStdString()), path_(std::move(path)), reason_(reason) {}

}  // namespace velaro::app
