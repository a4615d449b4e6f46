#include "lookixd/http/http_page.h"

#include <initializer_list>

#include "base/format.h"
#include "lookixd/http/http_assets.h"
#include "reader/tone_marks.h"

namespace dix::lookixd {
namespace {

constexpr std::string_view kTitle = "Chinese\u2013English dictionary";

/// What the page calls a query of `kind`.
const char* KindText(QueryKind kind) {
  static constexpr const char* kTexts[] = {"English", "Chinese", "pinyin"};
  return kTexts[static_cast<int>(kind)];
}

/// What a link to a page of results asks for: the parameters of its
/// address, each left out when it is the default.
struct PageAddress {
  explicit PageAddress(std::string_view query, std::string_view how = "") : q(query), match(how) {}

  std::string_view q;
  std::string_view match;  ///< "" for none
  std::string_view kind;   ///< "" for none: the query says
  size_t offset = 0;
  size_t limit = 0;  ///< 0 for the default
};

/// A link to the results of `search` that says `text`; `rel` and the
/// others are its attributes, left out when empty. The script reads the
/// search from the data- attributes.
void AppendSearchLink(std::string& out, const PageAddress& search, std::string_view text,
                      std::string_view css_class, std::string_view lang,
                      std::string_view rel = "") {
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on
  // a literal + std::string temporary here.
  out += "<a";
  if (!css_class.empty()) out.append(" class=\"").append(css_class).append("\"");
  if (!lang.empty()) out.append(" lang=\"").append(lang).append("\"");
  if (!rel.empty()) out.append(" rel=\"").append(rel).append("\"");
  const std::string offset = search.offset > 0 ? std::to_string(search.offset) : "";
  const std::string limit = search.limit > 0 ? std::to_string(search.limit) : "";
  out.append(" href=\"/?q=").append(QueryEncode(search.q));
  if (!search.match.empty()) out.append("&amp;match=").append(search.match);
  if (!search.kind.empty()) out.append("&amp;kind=").append(search.kind);
  if (!offset.empty()) out.append("&amp;offset=").append(offset);
  if (!limit.empty()) out.append("&amp;limit=").append(limit);
  out.append("\" data-q=\"").append(HtmlEscape(search.q)).append("\"");
  if (!search.match.empty()) out.append(" data-match=\"").append(search.match).append("\"");
  if (!search.kind.empty()) out.append(" data-kind=\"").append(search.kind).append("\"");
  if (!offset.empty()) out.append(" data-offset=\"").append(offset).append("\"");
  if (!limit.empty()) out.append(" data-limit=\"").append(limit).append("\"");
  out.append(">").append(HtmlEscape(text)).append("</a>");
}

/// Links to the pages of results before and after the one `request` asks
/// for, when there are such; `what` names the lines they page through.
void AppendPageLinks(std::string& out, const SearchRequest& request, bool more,
                     std::string_view what = "entries") {
  const Window window = request.window;
  if (window.skip == 0 && !more) return;
  PageAddress search(request.query, MatchName(request.match));
  // A kind asked for stays asked for, so the pages are of one lookup.
  if (request.kind) search.kind = KindName(*request.kind);
  search.limit = window.limit == Window{}.limit ? 0 : window.limit;
  // Two groups on one page each say whose pages their links are.
  const std::string label = what == "entries" ? "results" : std::string(what);
  out += "<nav class=\"more\" aria-label=\"Pages of " + label + "\">";
  if (window.skip > 0) {
    search.offset = window.skip > window.limit ? window.skip - window.limit : 0;
    AppendSearchLink(out, search, "Previous " + std::string(what), "", "", "prev");
  }
  if (window.skip > 0 && more) out += " \u00b7 ";
  if (more) {
    search.offset = window.skip + window.limit;
    AppendSearchLink(out, search, "Next " + std::string(what), "", "", "next");
  }
  out += "</nav>\n";
}

void AppendEntry(std::string& out, const Entry& entry) {
  out += "<li class=\"entry\">";
  AppendSearchLink(out, PageAddress(entry.headword, "contains"), entry.headword, "hw", "zh-Hans");
  out += "<span class=\"py\" lang=\"zh-Latn-pinyin\">" +
         HtmlEscape(reader::ToneMarks(entry.reading)) + "</span>";
  out += "<ol class=\"senses\">";
  for (const std::string& sense : entry.senses) {
    out += "<li>" + HtmlEscape(reader::BracketedToneMarks(sense)) + "</li>";
  }
  out += "</ol></li>\n";
}

void AppendEntries(std::string& out, const std::vector<Entry>& entries) {
  if (entries.empty()) return;
  out += "<ol class=\"entries\">\n";
  for (const Entry& entry : entries) AppendEntry(out, entry);
  out += "</ol>\n";
}

/// "1 entry", "3 entries", "20 entries (the first ones)".
std::string EntriesCounted(size_t count, bool more) {
  std::string out;
  AppendFormat(out, count == 1 ? "%ld entry" : "%ld entries", {static_cast<long>(count)});
  return more ? out + " (the first ones)" : out;
}

/// The results of a query that reads as more than one kind: a group of
/// each under its heading, each with the links to its further pages.
std::string RenderGroups(const SearchRequest& request, const SearchAnswer& answer) {
  std::string out = "<p class=\"status\" tabindex=\"-1\"><q>" + HtmlEscape(request.query) +
                    "</q> is " + KindText(answer.kind);
  for (const SearchGroup& group : answer.also) out += std::string(" and ") + KindText(group.kind);
  out += ": " + EntriesCounted(answer.entries.size(), answer.more) + " as " + KindText(answer.kind);
  for (const SearchGroup& group : answer.also) {
    out += ", " + EntriesCounted(group.entries.size(), group.more) + " as " + KindText(group.kind);
  }
  out += ".</p>\n";
  const auto heading = [&](QueryKind kind) {
    out += std::string("<h2 class=\"kind\">As ") + KindText(kind) + "</h2>\n";
  };
  heading(answer.kind);
  AppendEntries(out, answer.entries);
  AppendPageLinks(out, request, answer.more, std::string(KindText(answer.kind)) + " entries");
  for (const SearchGroup& group : answer.also) {
    heading(group.kind);
    AppendEntries(out, group.entries);
    SearchRequest alone = request;
    alone.kind = group.kind;
    AppendPageLinks(out, alone, group.more, std::string(KindText(group.kind)) + " entries");
  }
  return out;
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

std::string RenderResults(const SearchRequest& request, const SearchAnswer& answer) {
  std::string out;
  const std::string_view query = request.query;
  if (query.empty()) return out;
  if (!answer.also.empty()) return RenderGroups(request, answer);
  const size_t count = answer.entries.size();
  const auto first = static_cast<long>(request.window.skip + 1);
  out += "<p class=\"status\" tabindex=\"-1\">";
  if (count == 0) {
    out += "No entries for <q>" + HtmlEscape(query) + "</q>";
    if (first > 1) AppendFormat(out, " from number %ld on", {first});
    out += ".";
  } else if (first > 1) {
    if (count == 1) {
      AppendFormat(out, "Entry %ld", {first});
    } else {
      AppendFormat(out, "Entries %ld to %ld", {first, first + static_cast<long>(count) - 1});
    }
    out += std::string(" for <q>") + HtmlEscape(query) + "</q> (" + KindText(answer.kind) + ").";
  } else {
    out += EntriesCounted(count, answer.more) + " for <q>" + HtmlEscape(query) + "</q> (" +
           KindText(answer.kind) + ").";
  }
  if (answer.simplified) {
    out += " Looked up as <q>" + HtmlEscape(*answer.simplified) +
           "</q> (traditional characters to simplified).";
  }
  out += "</p>\n";
  if (!answer.suggestions.empty()) {
    out += "<p class=\"suggestions\">Did you mean ";
    for (size_t i = 0; i < answer.suggestions.size(); ++i) {
      if (i > 0) out += i + 1 == answer.suggestions.size() ? " or " : ", ";
      AppendSearchLink(out, PageAddress(answer.suggestions[i]), answer.suggestions[i], "", "");
    }
    out += "?</p>\n";
  }
  AppendEntries(out, answer.entries);
  AppendPageLinks(out, request, answer.more);
  return out;
}

std::string RenderProblem(std::string_view message) {
  return "<p class=\"status\" role=\"alert\" tabindex=\"-1\">" + HtmlEscape(message) + "</p>\n";
}

std::string RenderPage(std::string_view query, std::string_view results) {
  const std::string title =
      query.empty() ? std::string(kTitle) : std::string(query) + " \u2014 " + std::string(kTitle);
  return Fill(kPageHtml,
              {{"title", HtmlEscape(title)}, {"query", HtmlEscape(query)}, {"results", results}});
}

std::string RenderErrorPage(int status, std::string_view message) {
  struct Reason {
    int status;
    const char* text;
  };
  static constexpr Reason kReasons[] = {
      {400, "Bad request"}, {404, "Not found"},       {405, "Method not allowed"},
      {413, "Too large"},   {414, "Too long"},        {431, "Headers too large"},
      {500, "Read error"},  {501, "Not implemented"}, {503, "Unavailable"},
  };
  std::string reason = "Error";
  for (const Reason& known : kReasons) {
    if (known.status == status) reason = known.text;
  }
  const std::string title = reason + " \u2014 " + std::string(kTitle);
  const std::string results =
      RenderProblem(Format("%d %s: ", status, reason) + std::string(message));
  return Fill(kPageHtml, {{"title", HtmlEscape(title)}, {"query", ""}, {"results", results}});
}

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

std::string QueryEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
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
