#pragma once

#include "bindings/qt_vocabulary.h"
#include "wire/files_records.h"

// The app's classes of the files module's records, apart from the calls that
// make and take them.
namespace velaro::app {

using EncryptedFile = EncryptedFileOf<QtVocabulary>;
using EncryptedFileInfo = EncryptedFileInfoOf<QtVocabulary>;

}  // namespace velaro::app
