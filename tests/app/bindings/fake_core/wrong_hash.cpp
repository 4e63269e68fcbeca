// A core library of another generation of the API.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t core_content_hash() { return 12345; }
