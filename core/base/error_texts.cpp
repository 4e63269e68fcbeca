/*
 * Composes error texts by joining a fixed message with a name or description from the caller, so
 * the wording stays the same wherever a check fails. The functions only return the string;
 * throwing is left to the caller.
 */
#include "base/error_texts.h"

namespace velaro::texts {

namespace {
// Reserves the full length first, so both appends fit in one allocation.
std::string join(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}
}  // namespace

std::string wrong_length_32(std::string_view item, std::size_t actual) {
  // For the item CallKey and 31 bytes this gives "CallKey 长度应为 32 字节，实际 31".
  return join(item, " 长度应为 32 字节，实际 ") + std::to_string(actual);
}

std::string invalid_public_key(std::string_view item) { return join(item, "：公钥无效"); }

std::string wrong_signature_length(std::string_view item) { return join(item, "：签名长度不对"); }

std::string signature_check_failed(std::string_view item) { return join(item, "：签名校验失败"); }

std::string out_of_range(std::string_view item) { return join(item, " 超出范围"); }

std::string must_not_be_negative(std::string_view item) { return join(item, " 不能为负数"); }

std::string random_failed(std::string_view description) { return join("随机数生成失败：", description); }

}  // namespace velaro::texts
