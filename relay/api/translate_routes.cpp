/*
 * Serves translation of short texts to signed callers, checking in turn the signature, the switch
 * in the settings, the size of the text and the form of the target tag.
 */
#include "api/routes.h"
#include "api/signed_caller.h"
#include "http/api_error.h"
#include "http/json_input.h"
#include "services/test_translator.h"

namespace velaro::relay {
namespace {

namespace in = json_input;

// Checks the characters, not the structure: "en-US" passes, "en_US" and "-en" do not, and "en--US"
// does.
bool is_language_tag(const std::string& tag) {
  if (tag.empty() || tag.size() > 35 || tag.front() == '-' || tag.back() == '-') return false;
  for (const char c : tag) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

Response post_translate(RelayContext& ctx, const Request& request) {
  // The returned SID is not needed; the call is here for the ApiError it throws.
  signed_caller(request, ctx);
  if (!ctx.settings.translate) throw ApiError(503, "unavailable", "translation is switched off");
  const Json body = in::parse_object(request.body);
  // One UTF-16 unit needs at most three bytes of UTF-8, so this byte bound refuses no text that
  // the exact unit count below would accept.
  const std::string& text = in::text(body, "text", limits::kTranslateUnits * 3);
  const std::string& target = in::text(body, "target", 35);
  if (utf16_length(text) > limits::kTranslateUnits) {
    throw ApiError(400, "too_long", "text is longer than 2000 UTF-16 units");
  }
  if (!is_language_tag(target)) in::refuse("target", "must be a language tag");
  const Translation translation = test_translate(text, target);
  return Response::json(200, {{"text", translation.text}, {"source", translation.source}});
}

}  // namespace

void add_translate_routes(RelayContext& ctx) {
  ctx.router.add("POST", "/v1/translate", [&ctx](const auto& r, const auto&) { return post_translate(ctx, r); });
}

}  // namespace velaro::relay
