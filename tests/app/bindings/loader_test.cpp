/*
 * Exercises CoreLib while no core is loaded: app functions must throw, and three unusable
 * libraries must each be refused with their own error. No initialisation here succeeds, so the
 * tests leave CoreLib uninitialised for one another and can run in any order.
 */
#include <gtest/gtest.h>

#include "bindings/core_lib.h"
#include "bindings/db.h"
#include "bindings/storage.h"
#include "support/qt_await.h"

// The bindings before the core is loaded, and the libraries they refuse.
namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// The failure text of an initialisation.
template <class Failure>
QString initFailure(const QString& path) {
  // Only the expected exception type is turned into text. Another type escapes and fails the test,
  // and a successful load gives a text that none of the checks accept.
  try {
    velaro::testing::await(CoreLib::initFrom(path));
  } catch (const Failure& failure) {
    return failure.message();
  }
  return "(initialised)";
}

TEST(Loader, AppFunctionsFailBeforeInitWithoutTouchingTheCore) {
  const QString expected = "the core bindings have not been initialised: await CoreLib::init() first";
  try {
    randomKey();
    ADD_FAILURE() << "no exception";
  } catch (const CoreStateError& error) {
    EXPECT_EQ(error.message(), expected);
  }
  // An asynchronous function fails when it is called, not later.
  EXPECT_THROW(openDb({.seed = SecretBytes::copyOf("k"), .path = "p"}), CoreStateError);
}

TEST(Loader, RefusesACoreOfAnotherGeneration) {
  // This library lacks the other entry points too, yet the hash is what gets reported. The message
  // names both the expected hash and the one found.
  const QString text = initFailure<CoreStateError>(VELARO_WRONG_HASH_CORE);
  EXPECT_TRUE(text.contains("817142461")) << text.toStdString();
  EXPECT_TRUE(text.contains("12345")) << text.toStdString();
  EXPECT_TRUE(text.contains("out of sync")) << text.toStdString();
  EXPECT_FALSE(CoreLib::instance().isInitialised());
}

TEST(Loader, RefusesACoreWithoutAnEntryPoint) {
  // The hash of this library is the expected 817142461, so loading gets past that check and stops
  // at the missing symbol.
  const QString text = initFailure<CoreLibraryError>(VELARO_MISSING_SYMBOL_CORE);
  EXPECT_TRUE(text.contains("core_store_post_function")) << text.toStdString();
  EXPECT_TRUE(text.contains("may not have been loaded correctly")) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("opened with dlopen from %1").arg(VELARO_MISSING_SYMBOL_CORE)))
      << text.toStdString();
  EXPECT_FALSE(CoreLib::instance().isInitialised());
}

TEST(Loader, AMissingLibraryFailsWithTheLoadersError) {
  const QString text = initFailure<CoreLibraryError>("/nonexistent/libvelaro_core.so");
  EXPECT_TRUE(text.contains("No such file")) << text.toStdString();
}

}  // namespace
}  // namespace velaro::app
