#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/types.h"

// Signalling records of a 1:1 call and the call's frame keys.
namespace velaro {

struct CallOffer {
  std::string call_id;
  Bytes key;
  std::string sdp;
  std::string media;
  bool operator==(const CallOffer&) const = default;
};

struct CallAnswer {
  std::string call_id;
  std::string sdp;
  bool operator==(const CallAnswer&) const = default;
};

struct CallEnd {
  std::string call_id;
  std::string reason;
  std::uint32_t duration_ms = 0;
  bool operator==(const CallEnd&) const = default;
};

struct CallIce {
  std::string call_id;
  std::vector<std::string> candidates;
  bool operator==(const CallIce&) const = default;
};

struct CallFrameKeys {
  Bytes caller_key;
  Bytes callee_key;
  bool operator==(const CallFrameKeys&) const = default;
};

}  // namespace velaro
