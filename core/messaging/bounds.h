#pragma once

// Size bounds that the builders and decorators enforce and the decoder holds
// received messages to.

#include <cstddef>
#include <string_view>

namespace velaro::messaging {

inline constexpr std::size_t kMaxIdBytes = 64;  // ids that one message names of another
inline constexpr std::size_t kMaxEmojiBytes = 32;
inline constexpr std::size_t kMaxSenderNameChars = 100;

inline bool is_valid_id(std::string_view id) { return !id.empty() && id.size() <= kMaxIdBytes; }

inline bool is_valid_emoji(std::string_view emoji) {
  return !emoji.empty() && emoji.size() <= kMaxEmojiBytes;
}

}  // namespace velaro::messaging
