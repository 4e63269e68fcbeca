// The test build of SorvaniChat: the product's process with the test route
// on its standard input.
#include <QDebug>

#include "host_program.h"
#include "route/chat_test_route.h"

int main(int argc, char** argv) {
  return velaro::host::runHostProgram(argc, argv, [](QObject& root) {
    auto* application = root.findChild<velaro::app::ApplicationRoot*>();
    if (!application) {
      qCritical().noquote() << "test route: the window has no application root";
      return;
    }
    new velaro::app::ChatTestRoute(*application);
  });
}
