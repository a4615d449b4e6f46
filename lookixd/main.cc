// LOOKIXD: serves the dictionary and its indexes to DICT clients (the
// protocol of RFC 2229) until SIGTERM or SIGINT; SIGHUP reopens the files.
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "base/console.h"
#include "base/format.h"
#include "base/messages.h"
#include "base/program.h"
#include "base/version.h"
#include "lookixd/counted.h"
#include "lookixd/dix_dictionaries.h"
#include "lookixd/heap_arenas.h"
#include "lookixd/log.h"
#include "lookixd/lookixd_messages.h"
#include "lookixd/open_file_limit.h"
#include "lookixd/options.h"
#include "lookixd/reload.h"
#include "lookixd/server.h"

int main(int argc, char** argv) {
  using namespace dix::lookixd;
  // Before any thread: the threads take their heaps as they start.
  ShareOneHeapUnderMemoryLimit();
  // A client that goes away while it is answered is an error on its own
  // connection, not a signal for the server.
  std::signal(SIGPIPE, SIG_IGN);
  dix::Console err(2);
  int status = 0;
  const int run = dix::RunProgram(err, [&] {
    const Options options = ParseOptions(argc, argv);
    if (options.help) {
      std::fputs(msg::kUsage, stdout);
      return;
    }
    if (options.version) {
      std::fputs(dix::Format(dix::msg::kVersionLine, "LOOKIXD", dix::kVersion).c_str(), stdout);
      return;
    }
    // One cache for every set: the lines of a set are keyed by it.
    std::shared_ptr<AnswerCache> cache;
    if (options.cache_mib > 0) {
      cache = std::make_shared<AnswerCache>(static_cast<size_t>(options.cache_mib) << 20);
    }
    // The first set opened in large steps of the heaps: it is all the
    // server waits for before it listens.
    std::optional<LargeHeapSteps> steps(std::in_place);
    ReloadableDictionaries dictionaries([&options, &cache] {
      return OpenDictionaries(options.dictionary, options.forward_index, options.reverse_index,
                              cache);
    });
    steps.reset();
    int limit = 0;
    bool raised = false;
    const int clients = FitOpenFileLimit(options.max_clients, limit, raised);
    if (clients < options.max_clients) {
      Log(dix::Format(msg::kFileLimitShort, options.max_clients + kReservedDescriptors, limit,
                      clients));
    } else if (raised) {
      Log(dix::Format(msg::kFileLimitRaised, limit));
    }
    if (clients < 1) dix::Fail(dix::Format(msg::kFileLimitShort, options.max_clients, limit, 0));
    std::string names;
    for (const Database& db : dictionaries.Current()->databases()) {
      names += (names.empty() ? "" : ", ") + db.name;
    }
    Log(dix::Format(msg::kServing, options.dictionary, names.empty() ? "-" : names,
                    Counted(clients, msg::kClients)));
    Server server(options, clients, dictionaries);
    status = server.Run();
  });
  return run != 0 ? run : status;
}
