/*
 * Passes the command line, as the platform layer reads it, to the driver and returns its exit
 * status.
 */
#include "driver/run_sequence.h"
#include "platform/native_host.h"

int main(int argc, char** argv) {
  adagious::platform::NativeHost native;
  const adagious::platform::CommandLine line = adagious::platform::command_line(argc, argv);
  return adagious::driver::run_program(native.host(), line.arguments);
}
