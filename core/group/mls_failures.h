#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "base/bytes.h"
#include "base/error.h"
#include "mls/mls_error.h"
#include "mls/tls_codec.h"

// How failures of the MLS layer reach the caller: as one of the engine's
// fixed texts. Where the text ends in "：" the layer's own description
// follows it; otherwise the description is dropped.
namespace velaro::group {

template <class Step>
decltype(auto) mls_step(std::string_view text, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const mls::MlsError& error) {
    std::string message(text);
    if (message.ends_with("：")) message += error.what();
    throw Error(std::move(message));
  }
}

template <class T>
Bytes encode_mls(const T& value) {
  return mls_step("MLS 编码失败", [&] { return mls::tls_encode(value); });
}

template <class T>
T decode_mls(ByteView bytes, std::string_view failure) {
  return mls_step(failure, [&] { return mls::tls_decode<T>(bytes); });
}

}  // namespace velaro::group
