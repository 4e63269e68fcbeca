#pragma once

#include <cstdint>
#include <exception>

#include "bindings/messaging_records.h"
#include "models/message.h"

// Opening PIN-sealed messages: what a wrong PIN counts, and how an opened
// message looks.
namespace velaro::app {

// The wrong PIN that ends the message.
inline constexpr std::int64_t maxPinFails = 5;

// Whether the core refused the PIN itself (rather than failing to open).
bool isWrongPin(const std::exception_ptr& failure);

// The message as it shows while opened: its own frame with the opened text
// and attachment, and nothing of the sealed form's other content.
models::Message revealedForm(const models::Message& message, const PinOpened& opened);

}  // namespace velaro::app
