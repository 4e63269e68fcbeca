#pragma once

#include <exception>

#include "ui/ui_host.h"

namespace velaro::app {

// How every step of the onboarding reports a failure: the failure's text in
// the network wording, localised, for 3 s.
void showOnboardingFailure(UiHost& ui, const std::exception_ptr& failure);

// A new account that could not be made: the core's own text as it is,
// "请先连接网络" for a connection failure, else as above.
void showAccountFailure(UiHost& ui, const std::exception_ptr& failure);

}  // namespace velaro::app
