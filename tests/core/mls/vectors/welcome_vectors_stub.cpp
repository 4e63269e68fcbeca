/*
 * Skips the welcome and passive-client cases without reading them.
 */
#include <gtest/gtest.h>
#include "vector_formats.h"
namespace velaro::mls::vectors {
void run_welcome(const Json&) { GTEST_SKIP() << "not yet"; }
void run_passive_client(const Json&) { GTEST_SKIP() << "not yet"; }
}
