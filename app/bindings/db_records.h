#pragma once

#include "bindings/qt_vocabulary.h"
#include "wire/db_records.h"

// The app's classes of the db module's records, apart from the calls that
// make and take them.
namespace velaro::app {

using DbBatch = DbBatchOf<QtVocabulary>;
using FriendChanges = FriendChangesOf<QtVocabulary>;
using FriendRow = FriendRowOf<QtVocabulary>;
using GroupRow = GroupRowOf<QtVocabulary>;
using GroupIdRow = GroupIdRowOf<QtVocabulary>;

}  // namespace velaro::app
