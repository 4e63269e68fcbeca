/*
 * Builds the error and panic messages, which share one text encoding and differ only in their
 * action code.
 */
#include "dispatch/results.h"

namespace velaro::dispatch {
namespace {

ResultMessage text_result(ActionCode code, const std::string& text) {
  // The payload is sized before anything is written, so encoded_size() has to agree with what
  // encode() writes.
  ResultMessage result(code, wire::encoded_size(text), false);
  wire::Writer writer(result.payload());
  wire::encode(writer, text);
  return result;
}

}  // namespace

ResultMessage error_result(const std::string& text) { return text_result(ActionCode::error, text); }
ResultMessage panic_result(const std::string& text) { return text_result(ActionCode::panic, text); }

}  // namespace velaro::dispatch
