// SorvaniChat: the process of the whole app.
#include "host_program.h"

int main(int argc, char** argv) { return velaro::host::runHostProgram(argc, argv); }
