// A core library that lacks the entry point for storing the post function.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t core_content_hash() { return 817142461; }
