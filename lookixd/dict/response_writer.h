// Writes answers in the form of the protocol: status lines and text bodies,
// every line ended by CR LF, body lines that begin with "." doubled, and
// lines longer than a client's line buffer folded.
#pragma once

#include <string>
#include <string_view>

namespace dix::lookixd {

class ResponseWriter {
 public:
  /// Appends to `out`.
  explicit ResponseWriter(std::string& out) : out_(out) {}

  /// The most bytes of text in one line sent, line end and doubled dot
  /// excluded; a command line may be 1024 bytes with its line end, and
  /// clients size their buffers for that.
  static constexpr size_t kMaxTextLine = 1000;

  /// A status line: `text` then CR LF.
  void Status(std::string_view text);
  /// One line of a text body. A line longer than kMaxTextLine is folded
  /// into lines of at most that size, between UTF-8 characters and where it
  /// can after a space or a "/"; the lines after the first start with two
  /// spaces. Line ends inside `text` become spaces.
  void TextLine(std::string_view text);
  /// The "." that ends a text body.
  void EndText();

 private:
  void Put(std::string_view indent, std::string_view text);

  std::string& out_;
};

/// `text` between double quotes, with `"` and `\` taken by a backslash.
std::string Quoted(std::string_view text);

}  // namespace dix::lookixd
