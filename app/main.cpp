/*
 * Runs the engine with the process's arguments and returns its exit status.
 */
#include "app/entry.h"

int main(int argc, char** argv) {
  return adv::EngineMain(argc, argv);
}
