/*
 * Builds the text of what() at construction, so what() only returns it.
 */
#include "bindings/core_exceptions.h"

namespace velaro::app {

// message_ is initialised before text_, which reads it.
BindingsFailure::BindingsFailure(const char* className, QString message)
    : className_(className),
      message_(std::move(message)), text_(std::string(className) + "(" + message_.toStdString() + ")") {}

}  // namespace velaro::app
