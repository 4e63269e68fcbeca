// The test build of SorvaniChat: the product's process with the tree reader
// on its standard input.
#include "host_program.h"
#include "reader/tree_reader.h"

int main(int argc, char** argv) {
  return velaro::host::runHostProgram(argc, argv, [](QObject& root) { new velaro::app::TreeReader(&root); });
}
