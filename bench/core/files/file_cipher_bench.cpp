// Throughput of the file cipher on a file of the largest allowed size (200
// MiB), next to libsodium's XChaCha20-Poly1305 sealing and opening the same
// bytes in one call, in the same run.
//
// - Raw*:        one libsodium call into an output buffer that is reused.
// - Raw*Fresh:   the same into a new buffer each time, as a function that
//                returns its result must (the allocation's page faults are
//                the larger part of it on some machines).
// - Chunked*:    the file format's chunk cipher into a reused buffer; "Seal"
//                with the running SHA-256 that encryption also delivers.
// - EncryptFile, DecryptFile: the in-memory operations (new result buffer).
// - EncryptFileTo, DecryptFileTo: file to file, both with the digest; run with
//   TMPDIR=/dev/shm to keep the disk out of the figures.
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "crypto/hash.h"
#include "files/chunk_cipher.h"
#include "files/file_cipher.h"
#include "files/file_format.h"
#include "files/file_stream.h"

namespace velaro::files {
namespace {

constexpr std::size_t kSize = kMaxPlainSize;
constexpr std::size_t kSealedSize = kSize + crypto_aead_xchacha20poly1305_ietf_ABYTES;
const Bytes kKey(32, 0x42);
const Bytes kNonce(24, 0x24);

const Bytes& plaintext() {
  static const Bytes bytes = [] {
    if (sodium_init() < 0) std::abort();
    Bytes out(kSize);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    return out;
  }();
  return bytes;
}

const Bytes& raw_sealed() {
  static const Bytes bytes = [] {
    Bytes out(kSealedSize);
    crypto_aead_xchacha20poly1305_ietf_encrypt(out.data(), nullptr, plaintext().data(), kSize, nullptr, 0,
                                               nullptr, kNonce.data(), kKey.data());
    return out;
  }();
  return bytes;
}

const EncryptedFile& encrypted() {
  static const EncryptedFile file = [] {
    EncryptedFile out = encrypt_file(kKey, plaintext());
    if (decrypt_file(kKey, out.ct) != plaintext()) {
      std::cerr << "the file cipher does not round-trip\n";
      std::abort();
    }
    return out;
  }();
  return file;
}

void raw_seal(Bytes& out) {
  crypto_aead_xchacha20poly1305_ietf_encrypt(out.data(), nullptr, plaintext().data(), kSize, nullptr, 0,
                                             nullptr, kNonce.data(), kKey.data());
}

void raw_open(Bytes& out) {
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(out.data(), nullptr, nullptr, raw_sealed().data(),
                                                 kSealedSize, nullptr, 0, kNonce.data(), kKey.data()) != 0)
    std::abort();
}

void finish(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

using Operation = void (*)(Bytes&);

void Reused(benchmark::State& state, Operation operation, std::size_t out_size) {
  Bytes out(out_size);
  for (auto _ : state) {
    operation(out);
    benchmark::DoNotOptimize(out.data());
  }
  finish(state);
}

void Fresh(benchmark::State& state, Operation operation, std::size_t out_size) {
  for (auto _ : state) {
    Bytes out(out_size);
    operation(out);
    benchmark::DoNotOptimize(out.data());
  }
  finish(state);
}

void chunked_seal_with_digest(Bytes& out) {
  const Bytes header(kHeaderSize, 0x11);
  ChunkCipher cipher(kKey, header);
  crypto::Sha256 digest;
  const std::uint64_t chunks = chunk_count(kSize);
  for (std::uint64_t i = 0; i < chunks; ++i) {
    const auto chunk = std::span(out).subspan(kHeaderSize + i * kChunkSize, kChunkSize);
    cipher.seal(i, i + 1 == chunks, ByteView(plaintext()).subspan(i * kPieceSize, kPieceSize), chunk);
    digest.update(chunk);
  }
  benchmark::DoNotOptimize(digest.finish());
}

void chunked_open(Bytes& out) {
  const ByteView ct(encrypted().ct);  // made before the first timed run
  ChunkCipher cipher(kKey, ct.first(kHeaderSize));
  const std::uint64_t chunks = chunk_count(kSize);
  for (std::uint64_t i = 0; i < chunks; ++i)
    if (!cipher.open(i, i + 1 == chunks, ct.subspan(kHeaderSize + i * kChunkSize, kChunkSize),
                     std::span(out).subspan(i * kPieceSize, kPieceSize)))
      std::abort();
}

void EncryptFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(encrypt_file(kKey, plaintext()));
  finish(state);
}

void DecryptFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(decrypt_file(kKey, encrypted().ct));
  finish(state);
}

std::filesystem::path bench_file(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("velaro-bench-") + name);
}

void write_whole(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void EncryptFileTo(benchmark::State& state) {
  const auto source = bench_file("plain"), target = bench_file("sealed");
  write_whole(source, plaintext());
  for (auto _ : state) benchmark::DoNotOptimize(encrypt_file_to(kKey, source.string(), target.string()));
  finish(state);
  std::filesystem::remove(source);
  std::filesystem::remove(target);
}

void DecryptFileTo(benchmark::State& state) {
  const auto source = bench_file("sealed"), target = bench_file("opened");
  write_whole(source, encrypted().ct);
  for (auto _ : state)
    benchmark::DoNotOptimize(decrypt_file_to(kKey, source.string(), target.string(), encrypted().ct_sha256));
  finish(state);
  std::filesystem::remove(source);
  std::filesystem::remove(target);
}

void configure(benchmark::internal::Benchmark* benchmark) {
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The inputs are made once, before anything is timed.
const bool kInputsReady = (raw_sealed(), encrypted(), true);

BENCHMARK_CAPTURE(Reused, RawSeal, raw_seal, kSealedSize)->Apply(configure);
BENCHMARK_CAPTURE(Reused, ChunkedSealWithDigest, chunked_seal_with_digest, ciphertext_size(kSize))
    ->Apply(configure);
BENCHMARK_CAPTURE(Fresh, RawSealFresh, raw_seal, kSealedSize)->Apply(configure);
BENCHMARK(EncryptFile)->Apply(configure);
BENCHMARK(EncryptFileTo)->Apply(configure);
BENCHMARK_CAPTURE(Reused, RawOpen, raw_open, kSize)->Apply(configure);
BENCHMARK_CAPTURE(Reused, ChunkedOpen, chunked_open, kSize)->Apply(configure);
BENCHMARK_CAPTURE(Fresh, RawOpenFresh, raw_open, kSize)->Apply(configure);
BENCHMARK(DecryptFile)->Apply(configure);
BENCHMARK(DecryptFileTo)->Apply(configure);

}  // namespace
}  // namespace velaro::files
