// The X25519 public keys of private keys, as a keybook makes 1,024 of them:
// libsodium's Montgomery ladder from the base point (what the core used to
// call), its fixed-base multiplication on the Edwards curve, OpenSSL's key
// from raw private bytes and its key generation, each called directly, next
// to the core's functions and a whole keybook. Compare CPU times, not
// valgrind counts: valgrind hides the CPU's ADX instructions from OpenSSL.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <cstdlib>

#include "crypto/random.h"
#include "crypto/x25519.h"
#include "messaging/keybook.h"

namespace velaro::crypto {
namespace {

constexpr std::size_t kBookKeys = messaging::kKeybookKeys;

const SecretBytes& privateKeys() {
  static const SecretBytes keys = [] {
    if (sodium_init() < 0) std::abort();
    return random_secret(kBookKeys * kX25519KeySize);
  }();
  return keys;
}

const std::uint8_t* firstKey() { return privateKeys().data(); }

void BM_SodiumLadder(benchmark::State& state) {
  Bytes out(kX25519KeySize);
  for (auto _ : state) {
    crypto_scalarmult_curve25519_base(out.data(), firstKey());
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_SodiumEdwards(benchmark::State& state) {
  Bytes out(kX25519KeySize);
  for (auto _ : state) {
    if (crypto_scalarmult_ed25519_base(out.data(), firstKey()) != 0) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_OpenSslRawKey(benchmark::State& state) {
  Bytes out(kX25519KeySize);
  for (auto _ : state) {
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, firstKey(), kX25519KeySize);
    std::size_t length = out.size();
    if (key == nullptr || EVP_PKEY_get_raw_public_key(key, out.data(), &length) != 1) std::abort();
    EVP_PKEY_free(key);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_OpenSslKeygen(benchmark::State& state) {
  Bytes out(kX25519KeySize);
  for (auto _ : state) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
    std::size_t length = out.size();
    if (key == nullptr || EVP_PKEY_get_raw_public_key(key, out.data(), &length) != 1) std::abort();
    EVP_PKEY_free(key);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_CorePublic(benchmark::State& state) {
  const ByteView key(firstKey(), kX25519KeySize);
  for (auto _ : state) benchmark::DoNotOptimize(x25519_public(key));
}

// Per key, for the 1,024 of a book at once.
void BM_CorePublicsOfABook(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(x25519_publics(privateKeys()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBookKeys));
}

void BM_NewKeybook(benchmark::State& state) {
  const SecretBytes dkSeed = random_secret(32);
  const Bytes fkPub = x25519_generate().public_key;
  for (auto _ : state) {
    benchmark::DoNotOptimize(messaging::new_keybook(dkSeed, "owner", "peer", 1, fkPub, 1'700'000'000));
  }
}

BENCHMARK(BM_SodiumLadder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SodiumEdwards)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslRawKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslKeygen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CorePublic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CorePublicsOfABook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewKeybook)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::crypto
