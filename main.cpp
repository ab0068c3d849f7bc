/*
 * Passes the command line to EngineMain and returns its result.
 */
#include "shell/entry.h"

int main(int argc, char** argv) { return EngineMain(argc, argv); }
