/*
 * Builds the HTML of the search page from a query and its answer. RenderResults and RenderProblem
 * each make a fragment, and RenderPage sets a fragment into the page template. The fragment goes
 * in unchanged, so text has to be escaped while the fragment is built: by HtmlEscape in text and
 * attributes, by QueryEncode inside a link's address.
 */
#include "lookixd/http_page.h"

#include <initializer_list>

#include "common/format.h"
#include "lookixd/http_assets.h"
#include "reader/tone_marks.h"

namespace dix::lookixd {
namespace {

constexpr std::string_view kTitle = "Chinese\u2013English dictionary";

/// What the page calls a query of `kind`.
const char* KindText(QueryKind kind) {
  static constexpr const char* kTexts[] = {"English", "Chinese", "pinyin"};
  return kTexts[static_cast<int>(kind)];
}

/// A link to the search for `word` (a headword: the words made with it).
void AppendSearchLink(std::string& out, std::string_view word, std::string_view match,
                      std::string_view css_class, std::string_view lang) {
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on
  // a literal + std::string temporary here.
  out += "<a";
  // `css_class`, `lang` and `match` go in unescaped, so callers must pass fixed text; only `word`
  // may hold anything.
  if (!css_class.empty()) out.append(" class=\"").append(css_class).append("\"");
  if (!lang.empty()) out.append(" lang=\"").append(lang).append("\"");
  // QueryEncode leaves no character that HTML treats specially, so its result needs no HtmlEscape.
  out.append(" href=\"/?q=").append(QueryEncode(word));
  if (!match.empty()) out.append("&amp;match=").append(match);
  out.append("\" data-q=\"").append(HtmlEscape(word)).append("\"");
  if (!match.empty()) out.append(" data-match=\"").append(match).append("\"");
  out.append(">").append(HtmlEscape(word)).append("</a>");
}

void AppendEntry(std::string& out, const Entry& entry) {
  out += "<li class=\"entry\">";
  AppendSearchLink(out, entry.headword, "contains", "hw", "zh-Hans");
  // Tone marks are made before escaping: an entity such as "&#39;" would put digits of its own
  // before ToneMarks.
  out += "<span class=\"py\" lang=\"zh-Latn-pinyin\">" +
         HtmlEscape(reader::ToneMarks(entry.reading)) + "</span>";
  out += "<ol class=\"senses\">";
  for (const std::string& sense : entry.senses) {
    out += "<li>" + HtmlEscape(reader::BracketedToneMarks(sense)) + "</li>";
  }
  out += "</ol></li>\n";
}

struct Marker {
  std::string_view name;  // "{{name}}" in the template
  std::string_view value;
};

/// `page` with each marker of `markers` replaced, in one pass: what a value
/// holds (a query "{{results}}", a headword) is never taken for a marker.
std::string Fill(std::string_view page, std::initializer_list<Marker> markers) {
  std::string out;
  out.reserve(page.size());
  size_t at = 0;
  for (size_t open; (open = page.find("{{", at)) != std::string_view::npos;) {
    const size_t close = page.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    const std::string_view name = page.substr(open + 2, close - open - 2);
    const Marker* marker = nullptr;
    for (const Marker& m : markers) {
      if (m.name == name) marker = &m;
    }
    if (marker == nullptr) {
      // Not a marker: kept, and the search goes on past its first brace.
      out.append(page.substr(at, open + 1 - at));
      // One brace only, so that "{{{title}}" still fills: the first try reads the name "{title",
      // the next finds "{{title}}".
      at = open + 1;
      continue;
    }
    out.append(page.substr(at, open - at)).append(marker->value);
    at = close + 2;
  }
  out.append(page.substr(at));
  return out;
}

}  // namespace

// Makes a fragment fit to be RenderPage's `results`. An empty query gives an empty string; an
// answer without entries gives the status line and any suggestions, but no list.
std::string RenderResults(std::string_view query, const SearchAnswer& answer) {
  std::string out;
  if (query.empty()) return out;
  // Counts the lines in this window, not all that match; `answer.more` adds "(the first ones)"
  // below.
  const size_t count = answer.entries.size();
  out += "<p class=\"status\" tabindex=\"-1\">";
  if (count == 0) {
    out += "No entries for <q>" + HtmlEscape(query) + "</q>.";
  } else {
    AppendFormat(out, count == 1 ? "%ld entry" : "%ld entries", {static_cast<long>(count)});
    out += std::string(answer.more ? " (the first ones)" : "") + " for <q>" + HtmlEscape(query) +
           "</q> (" + KindText(answer.kind) + ").";
  }
  if (answer.simplified) {
    out += " Looked up as <q>" + HtmlEscape(*answer.simplified) +
           "</q> (traditional characters to simplified).";
  }
  out += "</p>\n";
  if (!answer.suggestions.empty()) {
    out += "<p class=\"suggestions\">Did you mean ";
    for (size_t i = 0; i < answer.suggestions.size(); ++i) {
      // Three suggestions read "a, b or c": a separator goes before each but the first, and the
      // last one's is " or ".
      if (i > 0) out += i + 1 == answer.suggestions.size() ? " or " : ", ";
      AppendSearchLink(out, answer.suggestions[i], "", "", "");
    }
    out += "?</p>\n";
  }
  if (count == 0) return out;
  out += "<ol class=\"entries\">\n";
  for (const Entry& entry : answer.entries) AppendEntry(out, entry);
  out += "</ol>\n";
  if (answer.more) out += "<p class=\"more\">More entries match; a longer query finds fewer.</p>\n";
  return out;
}

std::string RenderProblem(std::string_view message) {
  return "<p class=\"status\" role=\"alert\" tabindex=\"-1\">" + HtmlEscape(message) + "</p>\n";
}

std::string RenderPage(std::string_view query, std::string_view results) {
  const std::string title =
      query.empty() ? std::string(kTitle) : std::string(query) + " \u2014 " + std::string(kTitle);
  // `results` is HTML already and is not escaped again. Marker holds only views; the escaped
  // strings are temporaries that live until Fill has returned.
  return Fill(kPageHtml,
              {{"title", HtmlEscape(title)}, {"query", HtmlEscape(query)}, {"results", results}});
}

// Both kinds of quote are escaped, so the result fits in text and in an attribute quoted either
// way. Run it once on a text: a second run would escape the "&" of the entities.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Undone by ParseTarget's decoding of a query value: a space becomes "+", so a "+" in the text has
// to become "%2B".
std::string QueryEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // `char` may be signed; as unsigned, the byte 0xE4 gives the digits 14 and 4, "%E4", and never
    // a negative index.
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out.push_back(c);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    }
  }
  return out;
}

}  // namespace dix::lookixd
