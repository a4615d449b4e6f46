/*
 * Turns lost console output into a message on the error console and a failing exit status.
 */
#include "base/output_loss.h"

#include "base/messages.h"

namespace dix {

int CloseOutput(const char* program, Console& console, Console& errors, int status,
                int failed_status) {
  // Any descriptor other than 2 is reported as standard output.
  const char* stream = console.fd() == 2 ? "standard error" : "standard output";
  console.Finish();
  if (!console.lost()) return status;
  errors.Print(msg::kOutputLost, program, stream, console.lost_reason());
  errors.Flush();
  return failed_status;
}

}  // namespace dix
