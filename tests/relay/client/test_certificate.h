#pragma once

#include <filesystem>

namespace velaro::relay_client {

// A throw-away certificate authority and a server certificate it signed for
// "localhost" and 127.0.0.1, written as PEM files into a folder.
struct TestCertificate {
  std::filesystem::path ca_file;
  std::filesystem::path cert_file;
  std::filesystem::path key_file;
};

TestCertificate make_test_certificate(const std::filesystem::path& folder);

}  // namespace velaro::relay_client
