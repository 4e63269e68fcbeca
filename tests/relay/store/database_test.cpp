#include "store/database.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/temp_folder.h"

namespace velaro::relay {
namespace VELARO_FILE_SCOPE {

using velaro::testing::TempFolder;

// Every access names the lock it runs under; one that does not hold this
// database's mutex is refused before anything reaches SQLite.
TEST(RelayDatabase, AccessNeedsAHoldOnItsOwnLock) {
  const TempFolder folder;
  Database db(folder.path() / "relay.db");
  Database other(folder.path() / "other.db");

  Database::Lock released = db.lock();
  released.unlock();
  EXPECT_THROW(db.query(released, "SELECT 1"), std::logic_error);
  EXPECT_THROW(db.exec(other.lock(), "SELECT 1"), std::logic_error);
  EXPECT_THROW(db.changes(other.lock()), std::logic_error);

  const Database::Lock held = db.lock();
  EXPECT_TRUE(db.query(held, "SELECT 1").step());
  Database::Transaction transaction(db, held);
  db.exec(held, "CREATE TABLE probe (x INTEGER)");
  transaction.commit();
  EXPECT_EQ(db.changes(held), 0);
}

}  // namespace
}  // namespace velaro::relay
