// Runs every case of one MLS vector file, given as the program's argument:
//   mls_vectors_test [gtest flags] path/to/file.json
// The file's format is recognised from the fields of its cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "vector_formats.h"

namespace velaro::mls::vectors {
namespace {

using Runner = void (*)(const Json&);

// One row of the dispatch table: name becomes the GoogleTest suite name, marker is looked up among
// the top-level fields of a case, and run checks a single case.
struct Format {
  const char* name;
  const char* marker;  // a field that only cases of this format have
  Runner run;
};

// The lookup goes through all rows without stopping, so if a case held the markers of two rows the
// later row would win. The marker of a new row must therefore be absent from the cases of the
// other formats.
const Format kFormats[] = {
    {"tree_math", "n_leaves", run_tree_math},
    {"deserialization", "vlbytes_header", run_deserialization},
    {"messages", "mls_welcome", run_messages},
    {"crypto_basics", "derive_secret", run_crypto_basics},
    {"secret_tree", "sender_data", run_secret_tree},
    {"key_schedule", "initial_init_secret", run_key_schedule},
    {"transcript_hashes", "authenticated_content", run_transcript_hashes},
    {"psk_secret", "psk_secret", run_psk_secret},
    {"message_protection", "proposal_priv", run_message_protection},
    {"tree_validation", "tree_hashes", run_tree_validation},
    {"tree_operations", "tree_before", run_tree_operations},
    {"treekem", "update_paths", run_treekem},
    {"welcome", "signer_pub", run_welcome},
    {"passive_client", "initial_epoch_authenticator", run_passive_client},
};

// Holds a plain pointer into g_cases, which must stay unmodified until the tests have run.
class VectorCase : public ::testing::Test {
 public:
  VectorCase(Runner run, const Json* test) : run_(run), test_(test) {}
  void TestBody() override { run_(*test_); }

 private:
  Runner run_;
  const Json* test_;
};

// Takes the place of the cases when the file is absent, so the run reports a skip and not a
// failure.
class MissingFile : public ::testing::Test {
 public:
  explicit MissingFile(std::string path) : path_(std::move(path)) {}
  void TestBody() override { GTEST_SKIP() << "vector file not found: " << path_; }

 private:
  std::string path_;
};

Json g_cases;  // the registered tests point into it

void register_cases(const std::string& path) {
  if (!std::filesystem::exists(path)) {
    ::testing::RegisterTest("mls_vectors", "missing_file", nullptr, nullptr, __FILE__, __LINE__,
                            [path]() -> ::testing::Test* { return new MissingFile(path); });
    return;
  }
  std::ifstream in(path);
  // Malformed JSON throws here, and main doesn't catch it, so the program ends before a test runs.
  g_cases = Json::parse(in);
  if (!g_cases.is_array() || g_cases.empty()) throw std::runtime_error("not a list of cases: " + path);
  // Only the first case is inspected; its format is then used for the whole file.
  const Format* format = nullptr;
  for (const Format& candidate : kFormats)
    if (g_cases.front().contains(candidate.marker)) format = &candidate;
  if (format == nullptr) throw std::runtime_error("unknown vector format: " + path);
  for (std::size_t i = 0; i < g_cases.size(); ++i) {
    // The factory below runs inside RUN_ALL_TESTS, after this function has returned, so it
    // captures the pointer and the runner by value. GoogleTest deletes the test object it returns.
    const Json* test = &g_cases[i];
    const Runner run = format->run;
    ::testing::RegisterTest(format->name, ("case_" + std::to_string(i)).c_str(), nullptr, nullptr, __FILE__,
                            __LINE__,
                            [run, test]() -> ::testing::Test* { return new VectorCase(run, test); });
  }
}

}  // namespace
}  // namespace velaro::mls::vectors

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already removed the flags it recognises, which leaves the program name and
  // the path.
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " [gtest flags] vector-file.json\n";
    return 2;
  }
  velaro::mls::vectors::register_cases(argv[1]);
  return RUN_ALL_TESTS();
}
