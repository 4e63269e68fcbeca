#pragma once

#include <string>

// The start-up function and the greeting that proves the boundary works.
namespace velaro::api {

// "Hello, {name}!"
std::string greet(std::string name);

// The core's start-up: turns trace recording of panics on, unless the
// environment says otherwise. Cannot fail.
void init_app();

}  // namespace velaro::api
