// Every text LOOKIXD prints or sends, each in exactly one place: the log
// lines on standard error, the listening line on standard output and the
// status lines and bodies of the protocol. Protocol texts have no line end;
// the response writer adds CR LF.
#pragma once

#include "lookix/lookix_messages.h"

namespace dix::lookixd::msg {

// The texts below spell the name out themselves, so a change here does not reach them.
inline constexpr const char* kProgramName = "LOOKIXD";
// No text below contains it; those that show a version have a %s for it.
inline constexpr const char* kVersion = "1.0";

// Command line.
inline constexpr const char* kUsage =
    "Usage: LOOKIXD [--listen HOST:PORT] [--max-clients N] [--idle-timeout SECONDS]\n"
    "               [--cache MIB] [--http HOST:PORT [--cors-origin ORIGIN]...]\n"
    "               [dictionary [forward-index [reverse-index]]]\n"
    "Defaults: 127.0.0.1:2628, 1024 clients, 60 seconds, 8 MiB of recent answers kept for\n"
    "the whole server, no HTTP, NUVRA.DIC, WORDIX.DIC, HANZIX.DIC; \"-\" for an index\n"
    "leaves its database out.\n"
    "--http also serves the search page and the JSON API; --cors-origin lets scripts of that\n"
    "origin (\"*\": any) read them. -h, --help prints this help; --version the version.\n";
/// A Chinese word in traditional characters, looked up in simplified ones.
inline constexpr const char* kLookedUpAs = dix::lookix::msg::kLookedUpAs;
inline constexpr const char* kUnknownOption = "LOOKIXD: Unknown option %s\n";
// The option comes first, then the value given. The option is filled in because both --listen and
// --http take HOST:PORT.
inline constexpr const char* kBadListen = "LOOKIXD: %s needs HOST:PORT, not %s\n";
// In order: the option, the lowest and highest value allowed, and the text given, which is a %s
// because it may be no number at all.
inline constexpr const char* kBadNumber = "LOOKIXD: %s must be a number from %d to %d, not %s\n";
// Names the first argument that is too many, not the whole rest.
inline constexpr const char* kTooManyArguments = "LOOKIXD: Too many arguments (from %s on)\n";

// Start and stop, on standard output and standard error.
inline constexpr const char* kListening = "LOOKIXD: listening on %s\n";
inline constexpr const char* kHttpListening = "LOOKIXD: HTTP listening on %s\n";
// The address first, then the reason.
inline constexpr const char* kCantListen = "LOOKIXD: Can't listen on %s: %s\n";
// The last %s takes a count with its noun, such as "1024 clients", because the text has no noun of
// its own.
inline constexpr const char* kServing = "LOOKIXD: serving %s (%s), at most %s\n";
inline constexpr const char* kFileLimitRaised = "LOOKIXD: open-file limit raised to %d\n";
// Three numbers in a fixed order: the limit wanted, the limit that stays, and the clients that it
// leaves room for.
inline constexpr const char* kFileLimitShort =
    "LOOKIXD: Can't raise the open-file limit to %d (it stays %d): at most %d clients\n";
// Takes a count with its noun, such as "2 connections".
inline constexpr const char* kStopping = "LOOKIXD: stopping: finishing %s\n";
inline constexpr const char* kStopped = "LOOKIXD: stopped\n";

// Opening the files, at start and on reload.
inline constexpr const char* kFilesRefused = "LOOKIXD: %s\n";
inline constexpr const char* kFrequenciesIgnored = "LOOKIXD: WARNING: %s; ranking without it\n";
inline constexpr const char* kOtherWordLimit =
    "LOOKIXD: WARNING: %s records word limit %d, but %s was built with word limit %d; "
    "looking words up with %d\n";
inline constexpr const char* kReloaded = "LOOKIXD: reloaded the dictionary files\n";
inline constexpr const char* kReloadFailed =
    "LOOKIXD: reload failed, still serving the old files: %s";
/// Logged whole when even the memory for the reload's reason is lacking.
inline constexpr const char* kReloadFailedNoMemory =
    "LOOKIXD: reload failed, still serving the old files: Not enough memory!\n";

// Connections.
inline constexpr const char* kRefused = "LOOKIXD: refused a client from %s: %s already\n";
inline constexpr const char* kHandlerFailed = "LOOKIXD: a connection failed: %s\n";
inline constexpr const char* kAcceptFailed = "LOOKIXD: accept failed: %s\n";
inline constexpr const char* kQueryFailed = "LOOKIXD: query failed: %s\n";
/// Why no set can be served, nor an answer given, without iconv's GB2312.
inline constexpr const char* kNoConversion =
    "The C library cannot convert the dictionary's GB2312 to UTF-8 (iconv)";
/// After a line like those (the same apart from numbers) was written, the
/// ones left out in the interval: their count and the interval's seconds.
inline constexpr const char* kMoreLikeThis = "LOOKIXD: ... %s more like this in %ld s\n";
// A bare phrase, with neither the program's name nor a line feed, to be put into another text; so
// is the next one.
inline constexpr const char* kNoMemoryForAnswer = "not enough memory for the answer";
inline constexpr const char* kNoMemoryForClient = "not enough memory for a new client";
/// Logged whole when even the memory for a log line is lacking.
inline constexpr const char* kNoMemoryLine = "LOOKIXD: a connection failed: not enough memory\n";
// In the rate-limited log, numeric addresses that differ only in their digits' values or the
// length of digit runs count as the same line, so many such clients cost one line and a count.
inline constexpr const char* kOutputFull =
    "LOOKIXD: closed a connection from %s: its client did not read its answers\n";

// Protocol status lines.
inline constexpr const char* kBanner = "220 %s LOOKIXD %s <mime> <%s>";
// DICT clients act on the three digits, and the words are for people; so the wording may change
// freely, but a code may not. 4xx means that trying again later may help, 5xx that it will not.
inline constexpr const char* kUnavailable = "420 Server temporarily unavailable";
inline constexpr const char* kShuttingDown = "421 Server shutting down at operator request";
inline constexpr const char* kClosing = "221 Closing Connection";
// Ends an answer that began with a 1xx line, once its text has been sent.
inline constexpr const char* kOk = "250 ok";
// The three %s take finished phrases, the uptime first, as the text has no nouns for its counts.
inline constexpr const char* kStatus = "210 up %s; %s, %s answered";
// Filled with a count and its noun: "150 1 definition retrieved".
inline constexpr const char* kDefinitions = "150 %s retrieved";
// The word, its database and the database's title. DICT puts quotes round the first and the last,
// and as the template has none, they must come with the arguments.
inline constexpr const char* kDefinition = "151 %s %s %s";
inline constexpr const char* kMatches = "152 %s found";
inline constexpr const char* kDatabases = "110 %s present";
inline constexpr const char* kStrategies = "111 %s available";
// This and the next two announce a text body, which the client reads up to a line with a single
// dot.
inline constexpr const char* kInformation = "112 database information follows";
inline constexpr const char* kHelpFollows = "113 help text follows";
inline constexpr const char* kServerFollows = "114 server information follows";
inline constexpr const char* kUnknownCommandLine = "500 Syntax error, command not recognized";
// Shares its code with the unknown command, so a client can tell the two apart only by the words.
inline constexpr const char* kLineTooLong = "500 Syntax error, line too long";
inline constexpr const char* kIllegalParameters = "501 Syntax error, illegal parameters";
inline constexpr const char* kNotUtf8 = "501 Syntax error, the line is not UTF-8";
inline constexpr const char* kNotImplemented = "502 Command not implemented";
inline constexpr const char* kParameterNotImplemented = "503 Command parameter not implemented";
// The same code as the plain 503 above, but with two places to fill, so it cannot be sent as it
// stands.
inline constexpr const char* kStrategyNotAnswered =
    "503 Command parameter not implemented: %s does not answer %s";
inline constexpr const char* kInvalidDatabase = "550 Invalid database, use \"SHOW DB\" for list";
inline constexpr const char* kInvalidStrategy =
    "551 Invalid strategy, use \"SHOW STRAT\" for a list";
inline constexpr const char* kNoMatch = "552 No match";
inline constexpr const char* kNoDatabases = "554 No databases present";
inline constexpr const char* kNoStrategies = "555 No strategies available";
// Shares 420 with kUnavailable: a failed read is reported as passing, not as a word that is
// missing, which would be 552.
inline constexpr const char* kQueryError =
    "420 Server temporarily unavailable: the dictionary could not be read";

// What the counts in the texts above count, as "1 connection", "2
// connections".
struct Noun {
  // Both forms are written out because adding an "s" would not do for "match" or "entry".
  const char* one;
  const char* many;
};
inline constexpr Noun kSeconds{"second", "seconds"};
inline constexpr Noun kConnections{"connection", "connections"};
inline constexpr Noun kCommands{"command", "commands"};
// The suffix here and on the next three is needed because kDefinitions, kMatches, kDatabases and
// kStrategies are already status lines in this namespace.
inline constexpr Noun kDefinitionsNoun{"definition", "definitions"};
inline constexpr Noun kMatchesNoun{"match", "matches"};
inline constexpr Noun kDatabasesNoun{"database", "databases"};
inline constexpr Noun kStrategiesNoun{"strategy", "strategies"};
inline constexpr Noun kEntries{"entry", "entries"};
inline constexpr Noun kClients{"client", "clients"};

// Body lines.
inline constexpr const char* kMimeHeaders[] = {"Content-type: text/plain; charset=utf-8",
                                               "Content-transfer-encoding: 8bit", ""};
// Templates, not finished lines: the first has one place to fill and the second three, so they
// cannot be formatted alike in a loop.
inline constexpr const char* kServerInfo[] = {
    "LOOKIXD %s: a Chinese-English dictionary served from its lookup indexes",
    "up %s; %s now, %s answered",
};
// Sent as they are, with nothing to fill in. None starts with a dot, which DICT would require to
// be doubled in a text body.
inline constexpr const char* kHelp[] = {
    "DEFINE database word         -- look a word up",
    "MATCH database strategy word -- list the headwords that match",
    "SHOW DB                      -- list the databases",
    "SHOW STRAT                   -- list the strategies",
    "SHOW INFO database           -- the dictionary's title and licence",
    "SHOW SERVER                  -- about this server",
    "OPTION MIME                  -- MIME headers before every definition",
    "CLIENT info                  -- name the client",
    "STATUS                       -- the server's counters",
    "HELP                         -- this text",
    "QUIT                         -- close the connection",
    "Databases: * is all of them, ! the first that has the word.",
    "Strategy . is the word and its near spellings in en-zh, the headword in zh-en;",
    "in zh-en, DEFINE and . take a word in pinyin (dian4 nao3, dian nao) by its reading.",
};

}  // namespace dix::lookixd::msg
