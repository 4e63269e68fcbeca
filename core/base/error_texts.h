#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The error texts that are composed from the name of the value they concern.
namespace velaro::texts {

// "{item} 长度应为 32 字节，实际 {n}"
std::string wrong_length_32(std::string_view item, std::size_t actual);
// "{item}：公钥无效"
std::string invalid_public_key(std::string_view item);
// "{item}：签名长度不对"
std::string wrong_signature_length(std::string_view item);
// "{item}：签名校验失败"
std::string signature_check_failed(std::string_view item);
// "{item} 超出范围"
std::string out_of_range(std::string_view item);
// "{item} 不能为负数"
std::string must_not_be_negative(std::string_view item);
// "随机数生成失败：{description}"
std::string random_failed(std::string_view description);

}  // namespace velaro::texts
