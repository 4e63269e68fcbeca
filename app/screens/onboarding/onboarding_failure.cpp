/*
 * Turns a caught exception into a three-second snack by rethrowing it and letting the catch
 * clauses pick the text. The account variant passes what it does not recognise on to the general
 * one.
 */
#include "screens/onboarding/onboarding_failure.h"

#include "bindings/core_exceptions.h"
#include "network/error_text.h"
#include "runtime/errors.h"
#include "ui/feedback.h"

namespace velaro::app {

void showOnboardingFailure(UiHost& ui, const std::exception_ptr& failure) {
  try {
    // failure must hold an exception, because rethrowing a null pointer is undefined behaviour.
    std::rethrow_exception(failure);
  } catch (const NoNetworkException& offline) {
    // Its own text says what to do; the network wording would hide that.
    showSnack(ui, offline.message(), 3000);
  } catch (...) {
    showSnack(ui, errorText(failure), 3000);
  }
}

void showAccountFailure(UiHost& ui, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const CoreException& coreFailure) {
    // Caught ahead of the connection test, so a core failure keeps its own message.
    showSnack(ui, coreFailure.message(), 3000);
  } catch (...) {
    if (isConnectionError(failure)) {
      showSnack(ui, QStringLiteral("请先连接网络"), 3000);
    } else {
      showOnboardingFailure(ui, failure);
    }
  }
}

}  // namespace velaro::app
