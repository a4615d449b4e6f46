#include "lookixd/log.h"

#include <unistd.h>

namespace dix::lookixd {

void Log(std::string_view line) {
  while (!line.empty()) {
    const ssize_t written = write(2, line.data(), line.size());
    if (written <= 0) return;  // the log is not worth failing a client over
    line.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace dix::lookixd
