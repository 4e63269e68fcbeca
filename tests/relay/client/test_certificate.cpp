/*
 * Makes a throwaway CA and a localhost server certificate signed by it, and writes both
 * certificates and the server's key as PEM files. new_certificate fills in the common fields,
 * while make_test_certificate adds issuer, extensions and, last, the signature, which covers all
 * the rest. The CA's key stays in memory and goes when the function returns. OpenSSL objects are
 * held in unique_ptrs, so a failed check frees them as it throws.
 */
#include "test_certificate.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace velaro::relay_client {
namespace {

// Turns a C free function into a deleter type without state; unique_ptr does not call it for null.
template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what + " failed");
}

Key new_key() {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  // The context names issuer and subject for values that depend on them; for the CA both are the
  // same certificate.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  // X509_add_ext stores a copy, so the local extension is still ours to free; -1 appends it.
  check(ext != nullptr && X509_add_ext(cert, ext.get(), -1) == 1, "extension");
}

Certificate new_certificate(EVP_PKEY* key, const char* common_name, long serial) {
  Certificate cert(X509_new());
  check(cert != nullptr, "certificate");
  // Versions count from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago, which allows for a clock slightly behind, until 7 * 86400 = 604800
  // seconds from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 86400);
  X509_set_pubkey(cert.get(), key);
  // This points into the certificate, so it is changed in place and must not be freed.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  return cert;
}

// Writes the certificate if there is one, otherwise the key, so a caller passes one and leaves the
// other null. The key is written without a passphrase.
void write_pem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
  std::unique_ptr<FILE, Deleter<std::fclose>> file(std::fopen(path.c_str(), "w"));
  check(file != nullptr, "opening the PEM file");
  const bool ok = cert != nullptr ? PEM_write_X509(file.get(), cert) == 1
                                  : PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  check(ok, "writing PEM");
}

}  // namespace

TestCertificate make_test_certificate(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  Key ca_key = new_key();
  Certificate ca = new_certificate(ca_key.get(), "Sorvani test CA", 1);
  // Issuer and subject are equal because the CA signs itself.
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  check(X509_sign(ca.get(), ca_key.get(), EVP_sha256()) > 0, "signing the CA");

  Key server_key = new_key();
  Certificate server = new_certificate(server_key.get(), "localhost", 2);
  // Must equal the CA's subject, or a client cannot link the two certificates.
  X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
  add_extension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  add_extension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  check(X509_sign(server.get(), ca_key.get(), EVP_sha256()) > 0, "signing the server certificate");

  TestCertificate out{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
  write_pem(out.ca_file, ca.get(), nullptr);
  write_pem(out.cert_file, server.get(), nullptr);
  write_pem(out.key_file, nullptr, server_key.get());
  return out;
}

}  // namespace velaro::relay_client
