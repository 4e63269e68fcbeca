#pragma once

#include "bindings/qt_vocabulary.h"
#include "wire/account_records.h"

// The app's classes of the account module's records, apart from the calls that
// make and take them.
namespace velaro::app {

using MasterAccountKeys = MasterAccountKeysOf<QtVocabulary>;
using SubAccountKeys = SubAccountKeysOf<QtVocabulary>;

}  // namespace velaro::app
