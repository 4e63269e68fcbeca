#pragma once

#include <string>

#include "dispatch/buffers.h"
#include "dispatch/core_codec.h"

// The result writers: a fresh message with its action code and payload.
namespace velaro::dispatch {

template <class T>
ResultMessage ok_result(const T& value) {
  ResultMessage result(ActionCode::ok, wire::encoded_size(value), wire::carries<T, SecretBytes>);
  wire::Writer writer(result.payload());
  wire::encode(writer, value);
  return result;
}

// Action code 1 and the error text.
ResultMessage error_result(const std::string& text);
// Action code 3 and the panic text.
ResultMessage panic_result(const std::string& text);

}  // namespace velaro::dispatch
