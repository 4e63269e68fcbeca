/*
 * Fills buffers with random bytes from the Linux getrandom call; both allocating forms go through
 * random_fill.
 */
#include "crypto/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "base/error_texts.h"

namespace velaro::crypto {

void random_fill(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // getrandom may deliver fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      // A signal interrupted the wait: nothing was written, so try again.
      if (errno == EINTR) continue;
      throw Error(texts::random_failed(std::strerror(errno)));
    }
    filled += static_cast<std::size_t>(got);
  }
}

Bytes random_bytes(std::size_t size) {
  Bytes out(size);
  random_fill(out);
  return out;
}

SecretBytes random_secret(std::size_t size) {
  SecretBytes out(size);
  random_fill(out.span());
  return out;
}

}  // namespace velaro::crypto
