#pragma once

#include <exception>

#include "ui/ui_host.h"

namespace velaro::app {

// How every step of the onboarding reports a failure: the failure's text in
// the network wording, localised, for 3 s.
void showOnboardingFailure(UiHost& ui, const std::exception_ptr& failure);

}  // namespace velaro::app
