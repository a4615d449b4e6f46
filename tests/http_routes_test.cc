// The HTTP server's answers on the real files of a small dictionary and its
// indexes built by the real builders, without sockets.
#ifdef DIX_LOOKIX_PATH

#include "lookixd/http/http_routes.h"

#include <gtest/gtest.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lookixd/dix_dictionaries.h"
#include "lookixd/http/http_page.h"
#include "lookixd/http/http_request.h"
#include "lookixd/reload.h"
#include "tests/test_support.h"

namespace dix::lookixd {
namespace {

using test::ReadFile;
using test::RunProgram;
using test::WriteFile;

// The source fixture is only read. Tests that change the dictionary write to the copy in their
// scratch directory.
const std::string kFixture = std::string(DIX_FIXTURES) + "/web.dic";

/// The value of header `name` in `response`, or "(none)".
std::string Header(const WebResponse& response, const std::string& name) {
  // Names are compared exactly, case included, and the first match wins. The "(none)" result lets
  // a test tell an absent header from one with an empty value in a plain string comparison.
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return "(none)";
}

// Gives each test its own copy of the dictionary, freshly built indexes and a set opened on them,
// so a test may rewrite the files or change the options without touching the others. A test calls
// Get, which runs Respond directly on the set, and reads the answer with the helper functions
// below. The directory is declared before the set, so the set is destroyed first.
class HttpRoutesTest : public ::testing::Test {
 protected:
  // The order matters: the builders read the copied NUVRA.DIC, and the opener needs all three
  // files. The opener names paths and holds no contents, so a later Reload opens whatever the
  // files are by then.
  void SetUp() override {
    WriteFile(dir_ / "NUVRA.DIC", ReadFile(kFixture));
    Build();
    source_ = std::make_unique<ReloadableDictionaries>([this] {
      return OpenDictionaries(dir_ / "NUVRA.DIC", dir_ / "WORDIX.DIC", dir_ / "HANZIX.DIC");
    });
  }

  // Both indexes are made from the NUVRA.DIC now in the scratch directory. A test that edits that
  // file must call this again before Reload, or the indexes would still describe the old text.
  void Build() {
    ASSERT_EQ(RunProgram(test::WordixPath(), {"NUVRA.DIC", "WORDIX.DIC"}, dir_.path()).status, 0);
    ASSERT_EQ(RunProgram(test::HanzixPath(), {"NUVRA.DIC", "HANZIX.DIC"}, dir_.path()).status, 0);
  }

  // Stands in for a whole request: the target is passed undecoded, and empty strings mean that the
  // client sent no such header. The set and options_ are used as they are at the time of the call,
  // so a test can reload or change options between two calls.
  WebResponse Get(const std::string& target, const std::string& if_none_match = "",
                  const std::string& origin = "", const std::string& method = "GET",
                  const std::string& accept = "") {
    WebRequest request{method, target, if_none_match, origin};
    request.accept = accept;
    return Respond(request, *source_, options_);
  }

  /// Where the line starting with `text` (UTF-8) is in the fixture.
  long OffsetOf(const std::string& gb2312_start) {
    const std::string text = ReadFile(kFixture);
    // The newline in front makes the match begin a line, and adding 1 steps over it: a newline at
    // byte 99 gives offset 100. The argument must be in the file's own GB2312 bytes. Callers end
    // it with a space so that a longer word with the same beginning does not match. The result is
    // -1 when nothing is found, which is why callers assert that it is above 0.
    const size_t at = text.find("\n" + gb2312_start);
    return at == std::string::npos ? -1 : static_cast<long>(at + 1);
  }

  test::ScratchDir dir_;
  std::unique_ptr<ReloadableDictionaries> source_;
  // Left at its defaults except in the cross-origin test, which fills in the allowed origins.
  WebOptions options_;
};

TEST_F(HttpRoutesTest, ChineseWordAnsweredAsJsonWithEveryField) {
  // The percent-encoded bytes are 电脑 in UTF-8, while the fixture holds the word in GB2312, so the
  // lookup also covers the conversion in both directions.
  const WebResponse response = Get("/api/v1/zh?q=%E7%94%B5%E8%84%91");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.content_type, "application/json; charset=utf-8");
  // 电脑 in GB2312.
  const long offset = OffsetOf("\xB5\xE7\xC4\xD4 ");
  ASSERT_GT(offset, 0);
  // The whole body is compared, so the order of the fields and the final newline are part of what
  // the test holds fixed. The offset is computed from the fixture, so lines added to it above this
  // one do not break the comparison.
  EXPECT_EQ(response.body,
            "{\"query\":\"电脑\",\"kind\":\"chinese\",\"results\":[{\"headword\":\"电脑\","
            "\"reading\":\"dian4 nao3\",\"pinyin\":\"diàn nǎo\",\"senses\":[\"computer\",\"PC\"],"
            "\"pinyin_senses\":[\"computer\",\"PC\"],\"offset\":" +
                std::to_string(offset) +
                ",\"match\":\"equal\"}],\"more\":false,\"suggestions\":[]}\n");
}

TEST_F(HttpRoutesTest, TraditionalCharactersAreLookedUpAsSimplifiedAndSaySo) {
  const long offset = OffsetOf("\xB5\xE7\xC4\xD4 ");  // 电脑
  ASSERT_GT(offset, 0);
  // Asking for match=equal makes the two routes answer alike. Without it, the search route would
  // look for hanzi anywhere in a word and also give compounds.
  for (const char* target : {"/api/v1/zh?q=%E9%9B%BB%E8%85%A6&match=equal",  // 電腦
                             "/api/v1/search?q=%E9%9B%BB%E8%85%A6&match=equal"}) {
    // The "query" field keeps the text as it was typed, and the characters really looked up come
    // last in "simplified". That field is absent when nothing was converted, as the full body in
    // the test above shows.
    EXPECT_EQ(Get(target).body,
              "{\"query\":\"電腦\",\"kind\":\"chinese\",\"results\":[{\"headword\":\"电脑\","
              "\"reading\":\"dian4 nao3\",\"pinyin\":\"diàn nǎo\",\"senses\":[\"computer\","
              "\"PC\"],\"pinyin_senses\":[\"computer\",\"PC\"],\"offset\":" +
                  std::to_string(offset) +
                  ",\"match\":\"equal\"}],\"more\":false,\"suggestions\":[],\"simplified\":"
                  "\"电脑\"}\n")
        << target;
  }
  const std::string page = Get("/?q=%E9%9B%BB%E8%85%A6").body;
  EXPECT_NE(page.find("for <q>電腦</q> (Chinese). Looked up as <q>电脑</q> (traditional "
                      "characters to simplified).</p>"),
            std::string::npos)
      << page;
  // The link on the headword carries the dictionary's simplified form, not the typed one.
  EXPECT_NE(page.find("data-q=\"电脑\""), std::string::npos) << page;
}

TEST_F(HttpRoutesTest, ReferencesComeInToneMarksBesideTheDictionarysForm) {
  // The API gives both forms: "reading" and "senses" as the dictionary writes them, with tone
  // numbers, and "pinyin" and "pinyin_senses" with tone marks, also inside references such as
  // 只[zhi1].
  const std::string body = Get("/api/v1/zh?q=%E7%8B%97").body;  // 狗
  EXPECT_NE(body.find("\"reading\":\"gou3\",\"pinyin\":\"gǒu\","
                      "\"senses\":[\"dog\",\"CL:只[zhi1],条[tiao2]\"],"
                      "\"pinyin_senses\":[\"dog\",\"CL:只[zhī],条[tiáo]\"]"),
            std::string::npos)
      << body;
  const std::string page = Get("/?q=dog").body;
  EXPECT_NE(page.find("<li>CL:只[zhī],条[tiáo]</li>"), std::string::npos) << page;
  // The page shows tone marks alone, so the numbered form must not turn up anywhere in it,
  // attributes included.
  EXPECT_EQ(page.find("zhi1"), std::string::npos);
}

/// The headwords of a JSON answer, in order.
std::vector<std::string> Headwords(const std::string& body) {
  std::vector<std::string> words;
  const std::string key = "\"headword\":\"";
  // The key is 12 bytes long, so a word starts at the key's position plus 12 and runs to the next
  // quote. This suits headwords without an escaped quote. It is also used on the output of LOOKIX
  // --json, so both programs must write the key without a space after the colon.
  for (size_t at = body.find(key); at != std::string::npos; at = body.find(key, at + 1)) {
    const size_t start = at + key.size();
    words.push_back(body.substr(start, body.find('"', start) - start));
  }
  return words;
}

/// The headwords a page shows, in order.
std::vector<std::string> PageHeadwords(const std::string& html) {
  std::vector<std::string> words;
  const std::string key = "\" data-match=\"contains\">";
  // The key is the end of the opening tag of a headword link, which always asks for a contains
  // search, and the word runs to the next tag. Links between pages of results could end the same
  // way if the page itself were asked with match=contains, so callers use it on pages that are
  // not.
  for (size_t at = html.find(key); at != std::string::npos; at = html.find(key, at + 1)) {
    const size_t start = at + key.size();
    words.push_back(html.substr(start, html.find('<', start) - start));
  }
  return words;
}

TEST_F(HttpRoutesTest, LookupsFindWhatTheirKindAndMatchSay) {
  // The headwords are expected in this order, and more tells whether entries remain after the ones
  // given.
  struct Case {
    std::string target;
    std::vector<std::string> headwords;
    bool more;
  };
  // The limited rows are cut just short of the full answer: 电 as contains has five entries, so
  // limit=4 gives four and more is true. Case is ignored (Dog finds what dog does), and blanks
  // around the query are dropped, so "+tea++" is looked up as "tea". The zh route matches whole
  // words unless told otherwise, while search on the same hanzi also gives the compounds.
  const Case cases[] = {
      // A sense that is the query first; the order of the rest is LOOKIX's
      // (below), taken here as it stands.
      {"/api/v1/en?q=dog", {"狗", "狗肉", "热狗", "小狗"}, false},
      {"/api/v1/en?q=Dog", {"狗", "狗肉", "热狗", "小狗"}, false},
      {"/api/v1/en?q=dog&limit=2", {"狗", "狗肉"}, true},
      {"/api/v1/en?q=hot+dog", {"热狗"}, false},
      {"/api/v1/en?q=compter", {}, false},
      {"/api/v1/zh?q=%E7%94%B5", {"电"}, false},
      {"/api/v1/zh?q=%E7%94%B5&match=prefix", {"电", "电话", "电脑", "电视"}, false},
      {"/api/v1/zh?q=%E7%94%B5&match=contains", {"电", "电话", "电脑", "电视", "手电"}, false},
      {"/api/v1/zh?q=%E7%94%B5&match=contains&limit=4", {"电", "电话", "电脑", "电视"}, true},
      // A query of another kind than the route's finds nothing.
      {"/api/v1/zh?q=dog", {}, false},
      // The kind from the text: English, then hanzi, which give the word
      // and then its compounds, as LOOKIX hanzi does.
      {"/api/v1/search?q=+tea++", {"茶", "红茶", "绿茶"}, false},
      {"/api/v1/search?q=%E7%94%B5", {"电", "电话", "电脑", "电视", "手电"}, false},
      {"/api/v1/search?q=%E7%94%B5&limit=2", {"电", "电话"}, true},
      {"/api/v1/search?q=%E7%94%B5&match=equal", {"电"}, false},
      {"/api/v1/search?q=%E7%94%B5%E8%84%91", {"电脑"}, false},
      {"/api/v1/search?q=%E8%84%91", {"电脑"}, false},
      // Pinyin, with tone numbers, marks or none; ü as v or u:.
      {"/api/v1/search?q=dian+nao", {"电脑"}, false},
      {"/api/v1/search?q=di%C3%A0n+n%C7%8Eo", {"电脑"}, false},
      {"/api/v1/search?q=dian4nao3", {"电脑"}, false},
      {"/api/v1/pinyin?q=nv3", {"女"}, false},
      {"/api/v1/pinyin?q=lu:4+cha2", {"绿茶"}, false},
      {"/api/v1/pinyin?q=dog", {}, false},
  };
  for (const Case& c : cases) {
    const WebResponse response = Get(c.target);
    EXPECT_EQ(response.status, 200) << c.target << response.body;
    EXPECT_EQ(Headwords(response.body), c.headwords) << c.target;
    EXPECT_NE(response.body.find(c.more ? "\"more\":true" : "\"more\":false"), std::string::npos)
        << c.target;
  }
}

/// The kind and headwords of each group of a JSON answer: the answer's
/// own, then those of "also" ("english 薛 | pinyin 学 雪 薛").
std::string Groups(const std::string& body) {
  std::string out;
  // Cutting the body here keeps the answer's own kind apart from the added ones. Without an "also"
  // list the position is npos, so the first part is the whole body and the second is empty.
  const size_t also = body.find(",\"also\":[");
  size_t at = 0;
  for (const std::string& part :
       {body.substr(0, also), also == std::string::npos ? std::string() : body.substr(also)}) {
    // Each round takes the text from one kind up to the next, so a headword is counted for the
    // kind it stands under. The key is 8 bytes long, hence kind + 8. After the last kind, at is
    // npos: the slice then runs to the end of the part, and the next search finds nothing and ends
    // the loop. For "hao" with limit=1 the rounds give "english 郝", then " | pinyin 好". A kind
    // without results leaves its bare name.
    for (size_t kind = part.find("\"kind\":\""); kind != std::string::npos;
         kind = part.find("\"kind\":\"", at)) {
      const size_t start = kind + 8;
      at = part.find("\"kind\":\"", start);
      if (!out.empty()) out += " | ";
      out += part.substr(start, part.find('"', start) - start);
      for (const std::string& word : Headwords(part.substr(start, at - start))) out += " " + word;
    }
  }
  return out;
}

TEST_F(HttpRoutesTest, PinyinThatIsAnEnglishWordGivesBothKinds) {
  struct Case {
    std::string target;
    std::string groups;
  };
  // The limit counts for each kind separately: hao with limit=1 gives one English and one pinyin
  // entry. The same entry may stand in both groups, as 薛 does for xue, since it matches once by
  // its sense and once by its reading. In the last row English has a single entry, so offset 1
  // leaves an empty English group and no pinyin beside it.
  const Case cases[] = {
      // English that the dictionary knows and pinyin: both, English first
      // as DICT gives en-zh before zh-en.
      {"/api/v1/search?q=xue", "english 薛 | pinyin 学 雪 薛"},
      {"/api/v1/search?q=Hao", "english 郝 | pinyin 好 郝"},
      {"/api/v1/search?q=hao&limit=1", "english 郝 | pinyin 好"},
      // One kind only: English that is no pinyin or finds none as pinyin
      // ("te a"), letters that are pinyin only, tones, hanzi.
      {"/api/v1/search?q=dog", "english 狗 狗肉 热狗 小狗"},
      {"/api/v1/search?q=tea", "english 茶 红茶 绿茶"},
      {"/api/v1/search?q=snow", "english 雪"},
      {"/api/v1/search?q=dian+nao", "pinyin 电脑"},
      {"/api/v1/search?q=hao3", "pinyin 好 郝"},
      {"/api/v1/search?q=%E5%A5%BD", "chinese 好 你好"},
      // A kind asked for is the only one.
      {"/api/v1/en?q=hao", "english 郝"},
      {"/api/v1/pinyin?q=hao", "pinyin 好 郝"},
      {"/api/v1/search?q=hao&kind=english", "english 郝"},
      {"/api/v1/search?q=hao&kind=pinyin", "pinyin 好 郝"},
      {"/api/v1/search?q=hao&kind=pinyin&offset=1", "pinyin 郝"},
      // Later pages are of the answer's own kind; the other is paged with
      // its kind.
      {"/api/v1/search?q=xue&offset=1", "english"},
  };
  for (const Case& c : cases) {
    const WebResponse response = Get(c.target);
    EXPECT_EQ(response.status, 200) << c.target << response.body;
    EXPECT_EQ(Groups(response.body), c.groups) << c.target << "\n" << response.body;
  }
  // The answer's own fields stay where a client reads them; the other kind
  // comes after them, labelled.
  const long hao = OffsetOf("\xBA\xC3 ");      // 好
  const long surname = OffsetOf("\xBA\xC2 ");  // 郝
  ASSERT_GT(hao, 0);
  ASSERT_GT(surname, 0);
  // Each group has its own "more": English has one entry and it is shown, so false; pinyin has 好
  // and 郝 and only the first is shown, so true. The "match" values differ too, keyword for the
  // English hit and equal for the pinyin one.
  EXPECT_EQ(Get("/api/v1/search?q=hao&limit=1").body,
            "{\"query\":\"hao\",\"kind\":\"english\",\"results\":[{\"headword\":\"郝\","
            "\"reading\":\"Hao3\",\"pinyin\":\"Hǎo\",\"senses\":[\"surname Hao\"],"
            "\"pinyin_senses\":[\"surname Hao\"],\"offset\":" +
                std::to_string(surname) +
                ",\"match\":\"keyword\"}],\"more\":false,\"suggestions\":[],\"also\":[{"
                "\"kind\":\"pinyin\",\"results\":[{\"headword\":\"好\",\"reading\":\"hao3\","
                "\"pinyin\":\"hǎo\",\"senses\":[\"good\",\"well\"],\"pinyin_senses\":[\"good\","
                "\"well\"],\"offset\":" +
                std::to_string(hao) + ",\"match\":\"equal\"}],\"more\":true}]}\n");
}

TEST_F(HttpRoutesTest, PageShowsEachKindUnderItsHeading) {
  // With limit=2 English shows its only entry, while pinyin shows two of its three. That is why
  // the status line says "the first ones" for pinyin alone.
  const std::string html = Get("/?q=xue&limit=2").body;
  EXPECT_NE(html.find("<q>xue</q> is English and pinyin: 1 entry as English, 2 entries (the "
                      "first ones) as pinyin.</p>"),
            std::string::npos)
      << html;
  const size_t english = html.find("<h2 class=\"kind\">As English</h2>");
  const size_t pinyin = html.find("<h2 class=\"kind\">As pinyin</h2>");
  ASSERT_NE(english, std::string::npos) << html;
  ASSERT_NE(pinyin, std::string::npos) << html;
  // The slice from one heading to the next holds the English group only, which relies on the
  // English heading coming first.
  EXPECT_EQ(PageHeadwords(html.substr(english, pinyin - english)), std::vector<std::string>{"薛"});
  EXPECT_EQ(PageHeadwords(html.substr(pinyin)), (std::vector<std::string>{"学", "雪"}));
  // The next page of the pinyin group is of that kind alone, with a way back.
  const std::string next =
      "<a rel=\"next\" href=\"/?q=xue&amp;kind=pinyin&amp;offset=2&amp;limit=2\" data-q=\"xue\" "
      "data-kind=\"pinyin\" data-offset=\"2\" data-limit=\"2\">Next pinyin entries</a>";
  EXPECT_GT(html.find(next), pinyin) << html;
  // Offset 2 skips 学 and 雪, so the entry left is 薛, and it is announced as number 3 because the
  // page counts from 1.
  const std::string second = Get("/?q=xue&kind=pinyin&offset=2&limit=2").body;
  EXPECT_NE(second.find("Entry 3 for <q>xue</q> (pinyin).</p>"), std::string::npos) << second;
  EXPECT_EQ(PageHeadwords(second), std::vector<std::string>{"薛"});
  // The way back leads to offset 2 - 2 = 0, and an offset of 0 is left out of the link. The kind
  // stays in it, so going back does not bring the English group in again.
  EXPECT_NE(second.find("href=\"/?q=xue&amp;kind=pinyin&amp;limit=2\""), std::string::npos)
      << second;
  // A page limited to one kind needs no headings, even though the same query without kind has
  // them.
  EXPECT_EQ(second.find("class=\"kind\""), std::string::npos);
  // One kind: no headings.
  EXPECT_EQ(Get("/?q=dog").body.find("class=\"kind\""), std::string::npos);
}

TEST_F(HttpRoutesTest, MisspellingsGetNearSpellings) {
  struct Case {
    std::string target;
    std::string body;
  };
  // A correctly spelled word gets no suggestions, and neither does the two-word query here,
  // although one of its words is misspelled. An empty body in a row means that only the end of the
  // answer is checked.
  const Case cases[] = {
      {"/api/v1/suggest?q=compter", "{\"query\":\"compter\",\"suggestions\":[\"computer\"]}\n"},
      {"/api/v1/suggest?q=computer", "{\"query\":\"computer\",\"suggestions\":[]}\n"},
      {"/api/v1/suggest?q=hot+dgo", "{\"query\":\"hot dgo\",\"suggestions\":[]}\n"},
      {"/api/v1/search?q=compter",
       "{\"query\":\"compter\",\"kind\":\"english\",\"results\":[],\"more\":false,"
       "\"suggestions\":[\"computer\"]}\n"},
      // Found words get none.
      {"/api/v1/search?q=dog&limit=1", ""},
  };
  for (const Case& c : cases) {
    const WebResponse response = Get(c.target);
    EXPECT_EQ(response.status, 200) << c.target;
    if (c.body.empty()) {
      // The closing brace is part of the text searched for, so this also shows that nothing
      // follows the empty list, such as a group of another kind.
      EXPECT_NE(response.body.find("\"suggestions\":[]}"), std::string::npos) << c.target;
    } else {
      EXPECT_EQ(response.body, c.body) << c.target;
    }
  }
  const std::string page = Get("/?q=compter").body;
  EXPECT_NE(page.find("No entries for <q>compter</q>."), std::string::npos);
  // The suggestion is a plain link that works without the script, and data-q gives the script the
  // same word undecorated.
  EXPECT_NE(page.find("Did you mean <a href=\"/?q=computer\" data-q=\"computer\">computer</a>?"),
            std::string::npos)
      << page;
}

TEST_F(HttpRoutesTest, EnglishRankingIsLookixs) {
  // The expected order is not written down here but taken from the LOOKIX program, run in the same
  // scratch directory on the same files. A change in ranking must therefore reach both programs,
  // or this test fails.
  for (const std::string word : {"dog", "tea", "computer", "electric"}) {
    const test::ProgramResult lookix =
        RunProgram(DIX_LOOKIX_PATH, {"word", "--json", word}, dir_.path());
    ASSERT_EQ(lookix.status, 0) << lookix.output;
    EXPECT_EQ(Headwords(Get("/api/v1/en?q=" + word).body), Headwords(lookix.output)) << word;
  }
}

TEST_F(HttpRoutesTest, ChineseQueriesGiveTheWordThenItsCompoundsAsLookix) {
  // 狗 热狗 ...: GB2312, as LOOKIX --raw takes a query in any locale.
  for (const std::string word : {"\xB9\xB7", "\xB5\xE7", "\xB2\xE8", "\xB5\xE7\xC4\xD4"}) {
    const test::ProgramResult lookix =
        RunProgram(DIX_LOOKIX_PATH, {"hanzi", "--json", "--raw", word}, dir_.path());
    ASSERT_EQ(lookix.status, 0) << lookix.output;
    const std::vector<std::string> expected = Headwords(lookix.output);
    // Guards the use of expected[0] below, and keeps two empty answers from counting as agreement.
    ASSERT_FALSE(expected.empty());
    for (const std::string route : {"/?q=", "/api/v1/search?q="}) {
      // The word itself comes first in LOOKIX's answer, and its JSON has it in UTF-8. So
      // expected[0] serves as the query for the server, and the GB2312 word needs no conversion
      // here.
      const std::string body = Get(route + QueryEncode(expected[0])).body;
      // The character after the slash tells the routes apart: 'a' in "/api/..." means JSON, '?' in
      // "/?q=" means the page.
      EXPECT_EQ(route[1] == 'a' ? Headwords(body) : PageHeadwords(body), expected)
          << route << expected[0];
    }
  }
}

/// The results of a JSON answer: each one's headword and offset.
std::vector<std::string> Results(const std::string& body) {
  std::vector<std::string> results;
  const std::string key = "{\"headword\":";
  for (size_t at = body.find(key); at != std::string::npos; at = body.find(key, at + 1)) {
    // The offset belongs to the identity of a result: two lines with the same headword stay
    // distinct, so a page that repeated one and dropped the other would be noticed. The number
    // ends at the comma before "match".
    const size_t offset = body.find("\"offset\":", at);
    results.push_back(body.substr(at, body.find('"', at + key.size() + 1) - at) + " at " +
                      body.substr(offset, body.find(',', offset) - offset));
  }
  return results;
}

TEST_F(HttpRoutesTest, AnswersStayTheSameOnceTheSetKeepsTheirLines) {
  // The first answer to find a line writes its JSON and the set keeps it;
  // later API answers take that alone, while the page still needs the
  // line's parts. The pages asked before and after the API answers, and
  // the API answers asked twice, must not tell the difference.
  const std::string pages[] = {"/?q=xue", "/?q=dog", "/?q=%E5%AD%A6&match=prefix"};
  // The targets overlap on purpose: xue is asked as English, as a search and as pinyin, which
  // share entries, so a line first written for one route is later used by another.
  const std::string api[] = {"/api/v1/en?q=xue",     "/api/v1/search?q=xue",
                             "/api/v1/pinyin?q=xue", "/api/v1/zh?q=%E5%AD%A6",
                             "/api/v1/en?q=dog",     "/api/v1/search?q=dog&offset=1"};
  std::vector<std::string> before;
  // The pages must be asked before the API here, while the set is fresh and has written no JSON
  // for any line.
  for (const std::string& page : pages) before.push_back(Get(page).body);
  std::vector<std::string> first;
  for (const std::string& target : api) {
    first.push_back(Get(target).body);
    // An answer without entries would compare equal to itself and prove nothing about kept lines.
    EXPECT_NE(first.back().find("\"headword\""), std::string::npos) << target;
  }
  // By now each line in these answers has been found at least once, so this round reads what the
  // set kept.
  for (size_t i = 0; i < std::size(api); ++i) EXPECT_EQ(Get(api[i]).body, first[i]) << api[i];
  for (size_t i = 0; i < std::size(pages); ++i) {
    EXPECT_EQ(Get(pages[i]).body, before[i]) << pages[i];
  }
}

TEST_F(HttpRoutesTest, PagesOfResultsReadTogetherAreTheWholeAnswer) {
  // English, Chinese with its compounds, pinyin, and letters that are pinyin.
  for (const std::string query :
       {"/api/v1/en?q=dog", "/api/v1/search?q=%E7%94%B5", "/api/v1/zh?q=%E8%8C%B6&match=contains",
        "/api/v1/pinyin?q=dian4", "/api/v1/search?q=dian"}) {
    // 200 is the highest limit the server takes, so for the small fixture this is the full answer
    // that the pages are measured against.
    const std::string whole = Get(query + "&limit=200").body;
    const std::vector<std::string> expected = Results(whole);
    // With at least three entries, limits 1 and 2 are sure to need more than one page.
    ASSERT_GE(expected.size(), 3u) << query << whole;
    for (const size_t limit : {1, 2, 3}) {
      std::vector<std::string> read;
      // Reads on as a client would, moving the offset by the limit for as long as "more" is true.
      // With five entries and limit 2 the offsets are 0, 2 and 4.
      for (size_t offset = 0;; offset += limit) {
        const std::string target =
            query + "&limit=" + std::to_string(limit) + "&offset=" + std::to_string(offset);
        const WebResponse page = Get(target);
        ASSERT_EQ(page.status, 200) << target;
        const std::vector<std::string> results = Results(page.body);
        read.insert(read.end(), results.begin(), results.end());
        const bool more = page.body.find("\"more\":true") != std::string::npos;
        // There is more exactly when the page ends before the last entry. For five entries and
        // limit 2 this is 2 < 5 and 4 < 5, both true, then 6 < 5, false. When a page ends right on
        // the last entry, as 2 + 2 of 4, it must already say false, so that no client fetches an
        // empty page.
        EXPECT_EQ(more, offset + limit < expected.size()) << target;
        // The second condition ends the loop if "more" never turns false. The comparison after the
        // loop then fails, instead of the test running forever.
        if (!more || read.size() > expected.size()) break;
      }
      EXPECT_EQ(read, expected) << query << " by " << limit;
    }
    // Past the end: nothing, the same kind as before it, and no near
    // spellings (a word that has entries is no misspelling).
    const std::string past = Get(query + "&offset=" + std::to_string(expected.size())).body;
    // The part before "results" holds the query and its kind, so the answer past the end must keep
    // both as they were.
    EXPECT_EQ(past, whole.substr(0, whole.find("\"results\":")) +
                        "\"results\":[],\"more\":false,\"suggestions\":[]}\n")
        << query;
  }
}

TEST_F(HttpRoutesTest, PageLinksToThePagesBeforeAndAfterIt) {
  struct Case {
    // The status is the sentence above the results, and links is markup the page must contain;
    // empty links mean that no page navigation may appear at all.
    std::string target;
    std::string status;
    std::string links;
  };
  const std::string prefix = "<nav class=\"more\" aria-label=\"Pages of results\">";
  // The start of a "next" link, up to the number of its offset. The href has the query
  // percent-encoded and its ampersands escaped for HTML, while data-q has the plain text.
  const std::string next = "<a rel=\"next\" href=\"/?q=%E7%94%B5&amp;offset=";
  // 电 has five entries here. With limit 2, offset 2 shows numbers 3 and 4, and its links go to 0
  // (left out of the address) and 4. Offset 3 shows 4 and 5: the way back is 3 - 2 = 1, and as 3 +
  // 2 reaches the end there is no next link. Offset 9 lies past the four prefix matches; the page
  // says so, counting from 1, and still offers a link back to the start.
  const Case cases[] = {
      {"/?q=%E7%94%B5&limit=2", "2 entries (the first ones) for <q>电</q> (Chinese).",
       prefix + next + "2&amp;limit=2\" data-q=\"电\" data-offset=\"2\" data-limit=\"2\">" +
           "Next entries</a></nav>"},
      {"/?q=%E7%94%B5&limit=2&offset=2", "Entries 3 to 4 for <q>电</q> (Chinese).",
       prefix +
           "<a rel=\"prev\" href=\"/?q=%E7%94%B5&amp;limit=2\" data-q=\"电\" data-limit=\"2\">"
           "Previous entries</a> · " +
           next + "4&amp;limit=2\" data-q=\"电\" data-offset=\"4\" data-limit=\"2\">" +
           "Next entries</a></nav>"},
      {"/?q=%E7%94%B5&limit=2&offset=3", "Entries 4 to 5 for <q>电</q> (Chinese).",
       prefix + "<a rel=\"prev\" href=\"/?q=%E7%94%B5&amp;offset=1&amp;limit=2\" data-q=\"电\" "
                "data-offset=\"1\" data-limit=\"2\">Previous entries</a></nav>"},
      {"/?q=%E7%94%B5&limit=2&offset=4", "Entry 5 for <q>电</q> (Chinese).", "rel=\"prev\""},
      {"/?q=%E7%94%B5&match=prefix&offset=9", "No entries for <q>电</q> from number 10 on.",
       prefix + "<a rel=\"prev\" href=\"/?q=%E7%94%B5&amp;match=prefix\" data-q=\"电\" "
                "data-match=\"prefix\">Previous entries</a></nav>"},
      // One page: no links.
      {"/?q=%E7%94%B5", "5 entries for <q>电</q> (Chinese).", ""},
  };
  for (const Case& c : cases) {
    const WebResponse page = Get(c.target);
    EXPECT_EQ(page.status, 200) << c.target;
    // The tag before and after the text make this match the whole sentence, not a part of a longer
    // one.
    EXPECT_NE(page.body.find("tabindex=\"-1\">" + c.status + "</p>"), std::string::npos)
        << c.target << page.body;
    if (c.links.empty()) {
      EXPECT_EQ(page.body.find("<nav class=\"more\""), std::string::npos) << c.target;
    } else {
      EXPECT_NE(page.body.find(c.links), std::string::npos) << c.target << page.body;
    }
  }
}

TEST_F(HttpRoutesTest, BadRequestsGetTheirStatusAndAJsonError) {
  struct Case {
    std::string method;
    std::string target;
    int status;
    std::string message;
  };
  // One byte over the limit of 256; a row below takes exactly 256 and must succeed.
  const std::string long_query(257, 'a');
  std::string many_parameters;
  // Makes "&a=1&b=1" and so on up to "&p=1", sixteen parameters of four bytes each. 'a' + 16 is
  // 'q', so the loop stops just before the name that the query itself uses.
  for (char name = 'a'; name < 'a' + 16; ++name) many_parameters += std::string("&") + name + "=1";
  // Limits are tested on both sides of their bounds: limit 200 passes and 201 fails, offset
  // 16777215 passes and 16777216 fails. For the parameter count, substr(4) drops "&a=1" and leaves
  // fifteen, which with q make sixteen; the whole string with q makes seventeen. The message of a
  // row need only be a part of the one sent, and is empty where the status is 200.
  const Case cases[] = {
      {"GET", "/api/v1/en?q=%E7%94", 400, "not a valid path and query"},     // cut UTF-8
      {"GET", "/api/v1/en?q=%C0%AF", 400, "not a valid path and query"},     // overlong
      {"GET", "/api/v1/en?q=%ED%A0%80", 400, "not a valid path and query"},  // surrogate
      {"GET", "/api/v1/en?q=%zz", 400, "not a valid path and query"},
      {"GET", "/api/v1/en?q=%4", 400, "not a valid path and query"},
      {"GET", "/api/v1/en?q=a%00b", 400, "not a valid path and query"},
      {"GET", "/api/v1/en?q=" + long_query, 400, "longer than 256 bytes"},
      {"GET", "/api/v1/en?q=" + std::string(256, 'a'), 200, ""},
      {"GET", "/api/v1/en", 400, "missing or empty"},
      {"GET", "/api/v1/en?q=+++", 400, "missing or empty"},
      {"GET", "/api/v1/search?q=dog&kind=word", 400, "kind must be english, chinese or pinyin"},
      {"GET", "/api/v1/en?q=dog&limit=0", 400, "limit must be"},
      {"GET", "/api/v1/en?q=dog&limit=201", 400, "limit must be"},
      {"GET", "/api/v1/en?q=dog&limit=-1", 400, "limit must be"},
      {"GET", "/api/v1/en?q=dog&limit=200", 200, ""},
      {"GET", "/api/v1/en?q=dog&offset=-1", 400,
       "offset must be a whole number from 0 to 16777215"},
      {"GET", "/api/v1/en?q=dog&offset=16777216", 400, "offset must be"},
      {"GET", "/api/v1/en?q=dog&offset=1000000000", 400, "offset must be"},
      {"GET", "/api/v1/en?q=dog&offset=", 400, "offset must be"},
      {"GET", "/api/v1/en?q=dog&offset=2x", 400, "offset must be"},
      {"GET", "/api/v1/en?q=dog&offset=16777215", 200, ""},
      {"GET", "/api/v1/zh?q=dog&match=near", 400, "match must be"},
      {"GET", "/api/v1/nothing", 404, "no such resource"},
      {"GET", "/api/v2/en?q=dog", 404, "no such resource"},
      {"GET", "/../../etc/passwd", 404, "no such resource"},
      {"GET", "/%2e%2e/%2e%2e/etc/passwd", 404, "no such resource"},
      // An absolute-form target is routed by its path.
      {"GET", "http://example.com/api/v1/nothing", 404, "no such resource: /api/v1/nothing"},
      {"GET", "ftp://example.com/", 400, "not a valid path"},
      {"GET", "*", 400, "not a valid path"},
      // Sixteen parameters are taken, empty ones not counted; seventeen not.
      {"GET", "/api/v1/en?q=dog&&" + many_parameters.substr(4), 200, ""},
      {"GET", "/api/v1/en?q=dog" + many_parameters, 400, "more than 16 query parameters"},
      {"POST", "/api/v1/en?q=dog", 405, "only GET, HEAD and OPTIONS"},
      {"DELETE", "/", 405, "only GET, HEAD and OPTIONS"},
  };
  for (const Case& c : cases) {
    const WebResponse response = Get(c.target, "", "", c.method);
    EXPECT_EQ(response.status, c.status) << c.method << " " << c.target << response.body;
    // The checks below are about the error format, which a successful answer does not have.
    if (c.status == 200) continue;
    EXPECT_EQ(response.content_type, "application/json; charset=utf-8") << c.target;
    // rfind with position 0 can match only at the very start, so the error object must open the
    // body and repeat the HTTP status.
    EXPECT_EQ(response.body.rfind("{\"error\":{\"status\":" + std::to_string(c.status), 0), 0u)
        << response.body;
    EXPECT_NE(response.body.find(c.message), std::string::npos) << c.target << response.body;
    // Errors are neither stored nor given a tag, so a cache cannot go on serving one after the
    // cause is gone.
    EXPECT_EQ(Header(response, "Cache-Control"), "no-store") << c.target;
    EXPECT_EQ(Header(response, "ETag"), "(none)") << c.target;
    if (c.status == 405) {
      // HTTP requires a 405 answer to list the methods that the resource does take.
      EXPECT_EQ(Header(response, "Allow"), "GET, HEAD, OPTIONS");
    }
  }
}

TEST_F(HttpRoutesTest, BrowsersGetErrorsAsAPageAndTheApiAsJson) {
  struct Case {
    std::string method;
    std::string target;
    std::string accept;
    int status;
    std::string text;  ///< in the page, or in the JSON message
  };
  const std::string browser = "text/html,application/xhtml+xml,image/avif,*/*;q=0.8";
  const std::string html = "text/html; charset=utf-8";
  // The path appears decoded in the message, so /%3Cb%3E becomes /<b> and must be escaped on the
  // page as &lt;b&gt;.
  const Case cases[] = {
      {"GET", "/nothing", browser, 404, "<title>Not found — Chinese–English dictionary</title>"},
      {"GET", "/nothing", "text/html", 404, "404 Not found: no such resource: /nothing</p>"},
      {"GET", "/%3Cb%3E", browser, 404, "no such resource: /&lt;b&gt;</p>"},
      {"GET", "/%zz", browser, 400, "400 Bad request: "},
      {"POST", "/", browser, 405, "405 Method not allowed: only GET, HEAD and OPTIONS"},
      {"GET", "/?q=dog&offset=x", browser, 400, "offset must be a whole number"},
      // Programs: JSON, whatever they accept, and always under /api/.
      {"GET", "/nothing", "", 404, "no such resource: /nothing"},
      {"GET", "/nothing", "*/*", 404, "no such resource: /nothing"},
      {"GET", "/nothing", "application/json", 404, "no such resource"},
      {"GET", "/api/v1/nothing", browser, 404, "no such resource"},
      {"GET", "/api/v1/en?q=dog&limit=0", browser, 400, "limit must be"},
      {"POST", "/api/v1/en?q=dog", browser, 405, "only GET"},
  };
  for (const Case& c : cases) {
    const WebResponse response = Get(c.target, "", "", c.method, c.accept);
    const std::string what = c.method + " " + c.target + " (" + c.accept + ")";
    EXPECT_EQ(response.status, c.status) << what;
    EXPECT_NE(response.body.find(c.text), std::string::npos) << what << response.body;
    // The rule under test, written out once: a page needs both an Accept that names text/html and
    // a path outside /api/. The status and the caching headers are the same in either form.
    const bool page =
        c.accept.find("text/html") != std::string::npos && c.target.rfind("/api/", 0) != 0;
    EXPECT_EQ(response.content_type, page ? html : "application/json; charset=utf-8") << what;
    if (page) {
      // The whole page, its search field empty but for the page's own
      // query, under the page's own policy.
      EXPECT_NE(response.body.find("<form id=\"search\""), std::string::npos) << what;
      EXPECT_NE(Header(response, "Content-Security-Policy").find("default-src 'none'"),
                std::string::npos)
          << what;
    } else {
      EXPECT_EQ(response.body.rfind("{\"error\":", 0), 0u) << what;
    }
    EXPECT_EQ(Header(response, "Cache-Control"), "no-store") << what;
    if (c.status == 405) {
      EXPECT_EQ(Header(response, "Allow"), "GET, HEAD, OPTIONS") << what;
    }
  }
}

TEST_F(HttpRoutesTest, EntityTagRevalidatesUntilTheFilesChange) {
  const WebResponse first = Get("/api/v1/en?q=dog");
  const std::string tag = Header(first, "ETag");
  // Sixteen characters and the two quotes, which are part of the tag and must be sent back with
  // it.
  ASSERT_EQ(tag.size(), 18u) << tag;
  EXPECT_EQ(Header(first, "Cache-Control"), "public, max-age=60");
  // Every answer of one set has the one tag, and it names them all.
  EXPECT_EQ(Header(Get("/api/v1/info"), "ETag"), tag);
  // The forms in which If-None-Match may name the tag: alone, marked weak, in a list after
  // another, or as a star that matches any. HTTP compares weakly here, so the W/ prefix makes no
  // difference.
  for (const std::string& header : {tag, "W/" + tag, "\"other\", " + tag, std::string("*")}) {
    const WebResponse again = Get("/api/v1/en?q=dog", header);
    // A 304 has no body but repeats the tag, so that the client can go on using its copy under it.
    EXPECT_EQ(again.status, 304) << header;
    EXPECT_EQ(again.body, "") << header;
    EXPECT_EQ(Header(again, "ETag"), tag);
  }
  EXPECT_EQ(Get("/api/v1/en?q=dog", "\"other\"").status, 200);
  // A tag does not turn a wrong request into 304.
  EXPECT_EQ(Get("/api/v1/nothing", tag).status, 404);

  // The same files opened again: the same tag (replicas agree).
  std::string error;
  // The tag must therefore come from the files and not from the time of loading or a counter.
  // Otherwise each reload would make clients fetch everything again.
  ASSERT_TRUE(source_->Reload(error)) << error;
  EXPECT_EQ(Header(Get("/api/v1/en?q=dog"), "ETag"), tag);
  // New files: a new tag, and the old one is a full answer.
  std::string text = ReadFile(dir_ / "NUVRA.DIC");
  // Adds a sense to the first entry that has "dog" as a sense of its own, which also moves all
  // lines after it. The steps must stay in this order: write the text, rebuild both indexes from
  // it, then reload.
  text.replace(text.find("/dog/"), 5, "/dog/hound/");
  WriteFile(dir_ / "NUVRA.DIC", text);
  Build();
  ASSERT_TRUE(source_->Reload(error)) << error;
  // Sends the tag of the old set, which must no longer match, so the client gets the changed entry
  // in full.
  const WebResponse changed = Get("/api/v1/en?q=dog", tag);
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(Header(changed, "ETag"), tag);
  EXPECT_NE(changed.body.find("\"hound\""), std::string::npos);
}

TEST_F(HttpRoutesTest, CrossOriginReadsOnlyForNamedOrigins) {
  // The origins the server allows, the Origin a request carries (empty for none), and the
  // Access-Control-Allow-Origin expected in return.
  struct Case {
    std::vector<std::string> allowed;
    std::string origin;
    std::string header;
  };
  const Case cases[] = {
      {{}, "https://elsewhere.example", "(none)"},
      {{"https://app.example"}, "https://app.example", "https://app.example"},
      {{"https://app.example"}, "https://evil.example", "(none)"},
      {{"https://app.example"}, "", "(none)"},
      {{"*"}, "https://any.example", "*"},
  };
  for (const Case& c : cases) {
    // Takes effect with the next Get, which passes options_ anew each time.
    options_.cors_origins = c.allowed;
    for (const std::string method : {"GET", "OPTIONS"}) {
      const WebResponse response = Get("/api/v1/en?q=dog", "", c.origin, method);
      // OPTIONS is answered without content, and both methods must agree on the cross-origin
      // headers.
      EXPECT_EQ(response.status, method == "GET" ? 200 : 204);
      EXPECT_EQ(Header(response, "Access-Control-Allow-Origin"), c.header) << c.origin;
      // Vary depends on the configuration alone, not on whether this origin was accepted. Once any
      // origin is configured, a shared cache must be told that answers differ by Origin, or it
      // could hand an answer without the header to an origin that is allowed.
      EXPECT_EQ(Header(response, "Vary"), c.allowed.empty() ? "(none)" : "Origin");
      if (method == "OPTIONS") {
        EXPECT_EQ(Header(response, "Access-Control-Allow-Headers"), "If-None-Match");
      }
    }
  }
}

TEST_F(HttpRoutesTest, InfoNamesTheSet) {
  const WebResponse response = Get("/api/v1/info");
  EXPECT_EQ(response.status, 200);
  const std::string& body = response.body;
  // Only the start of the body is compared, because the time of loading changes with each run; the
  // text stops after the first two digits of the year. The title, licence and number of entries
  // come from the fixture, so a change to those in web.dic has to be made here too.
  EXPECT_EQ(body.rfind("{\"title\":\"Web test dictionary: a few words for the search page and "
                       "the API\",\"licence\":\"Licence: written for these tests, free to "
                       "use\",\"entries\":23,\"loaded\":\"20",
                       0),
            0u)
      << body;
  EXPECT_NE(body.find("\"databases\":[{\"name\":\"en-zh\""), std::string::npos) << body;
}

TEST_F(HttpRoutesTest, TheIconIsServedFromTheBinaryWhereBrowsersLookForIt) {
  // The .ico path, which browsers ask for by themselves, gets the same SVG as the path the page
  // links to.
  for (const std::string path : {"/favicon.svg", "/favicon.ico"}) {
    const WebResponse icon = Get(path);
    EXPECT_EQ(icon.status, 200) << path;
    EXPECT_EQ(icon.content_type, "image/svg+xml; charset=utf-8") << path;
    EXPECT_EQ(icon.body.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u) << icon.body;
    EXPECT_EQ(Header(icon, "Cache-Control"), "public, max-age=60") << path;
  }
  EXPECT_NE(Get("/").body.find("<link rel=\"icon\" href=\"/favicon.svg\" type=\"image/svg+xml\">"),
            std::string::npos);
}

TEST_F(HttpRoutesTest, PageRendersResultsWithoutScriptAndEscapesTheQuery) {
  const WebResponse page = Get("/?q=tea");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html; charset=utf-8");
  EXPECT_NE(Header(page, "Content-Security-Policy").find("default-src 'none'"), std::string::npos);
  const std::string& html = page.body;
  EXPECT_NE(html.find("value=\"tea\""), std::string::npos);
  EXPECT_NE(html.find("3 entries for <q>tea</q> (English)."), std::string::npos) << html;
  // A headword links to a search for all words that contain it. The href has 茶 percent-encoded for
  // use without the script, and the data attributes hold the plain values.
  EXPECT_NE(html.find("<a class=\"hw\" lang=\"zh-Hans\" href=\"/?q=%E8%8C%B6&amp;match=contains\" "
                      "data-q=\"茶\" data-match=\"contains\">茶</a><span class=\"py\" "
                      "lang=\"zh-Latn-pinyin\">chá</span><ol class=\"senses\"><li>tea</li><li>"
                      "tea plant</li></ol>"),
            std::string::npos)
      << html;
  // No marker of the page's template may be left unfilled.
  EXPECT_EQ(html.find("{{"), std::string::npos);
  // The fragment the script asks for is the same results.
  const WebResponse fragment = Get("/results?q=tea");
  // Finding the fragment inside the page as it stands means that the two cannot drift apart, and
  // the next check makes sure that it is not a whole page.
  EXPECT_NE(html.find(fragment.body), std::string::npos);
  EXPECT_EQ(fragment.body.find("<html"), std::string::npos);

  // The query decodes to a script element followed by a double and a single quote. The quotes
  // matter because the text also goes into the value attribute, which a bare double quote would
  // end.
  const WebResponse hostile = Get("/?q=%3Cscript%3Ealert(1)%3C/script%3E%22%27");
  EXPECT_EQ(hostile.body.find("<script>alert"), std::string::npos);
  EXPECT_NE(hostile.body.find("value=\"&lt;script&gt;alert(1)&lt;/script&gt;&quot;&#39;\""),
            std::string::npos);
  // The bare page is a valid request, so a missing query is no error here, unlike on the API
  // routes, and no status line is shown.
  const WebResponse empty = Get("/");
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body.find("class=\"status\""), std::string::npos);
  // Here the error appears in the page itself, as an alert, with the matching HTTP status.
  const WebResponse too_long = Get("/?q=" + std::string(300, 'x'));
  EXPECT_EQ(too_long.status, 400);
  EXPECT_NE(too_long.body.find("role=\"alert\""), std::string::npos);
  EXPECT_NE(too_long.body.find("longer than 256 bytes"), std::string::npos);
}

TEST_F(HttpRoutesTest, QueryThatSpellsAMarkerStaysWhereItWasPut) {
  // The page's markers are filled in one pass: a query or result that reads
  // like a marker is text, and each marker gets its own value.
  for (const std::string marker : {"{{results}}", "{{query}}", "{{title}}"}) {
    const std::string html = Get("/?q=" + QueryEncode(marker)).body;
    EXPECT_NE(html.find("<title>" + marker + " \u2014 Chinese\u2013English dictionary</title>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("value=\"" + marker + "\""), std::string::npos) << html;
    // The text runs from the section's label to its closing tag, so nothing else can have been put
    // between them.
    EXPECT_NE(html.find("aria-label=\"Results\"><p class=\"status\" tabindex=\"-1\">No entries "
                        "for <q>" +
                        marker + "</q>.</p>\n</section>"),
              std::string::npos)
        << html;
    // The first and the last status line are the same one, so the results stand in the page only
    // once.
    EXPECT_EQ(html.find("class=\"status\""), html.rfind("class=\"status\"")) << html;
  }
}

TEST_F(HttpRoutesTest, RequestHeadsAreJudgedAsHttp11Says) {
  // The bytes a client sends, read as the connection reads them: empty
  // lines skipped, Beast's parser, then Respond on what it read.
  auto answer = [&](const std::string& bytes) {
    namespace http = boost::beast::http;
    http::request_parser<http::string_body> parser;
    // By default the parser stops at the end of the header. Eager parsing makes a single put go on
    // through the body too, which the chunked requests need for is_done to be true.
    parser.eager(true);
    const std::string_view rest = std::string_view(bytes).substr(EmptyLinesAhead(bytes));
    boost::beast::error_code error;
    parser.put(boost::asio::buffer(rest.data(), rest.size()), error);
    EXPECT_FALSE(error) << error.message() << " in " << bytes;
    EXPECT_TRUE(parser.is_done()) << bytes;
    // The parser lives until Respond has returned, so the request may be read from its memory.
    return Respond(ViewRequest(parser.get()), *source_, options_);
  };
  // q and p1 to p15 make sixteen parameters, the most that are taken. A row below adds p16 and
  // must be refused.
  std::string sixteen = "/api/v1/zh?q=%E8%8C%B6";
  for (int i = 1; i < 16; ++i) sixteen += "&p" + std::to_string(i) + "=1";
  const std::string host = "Host: t\r\n";
  struct Case {
    std::string request;
    int status;
    // Whether the connection has to be closed after the answer. In the rows below it is true where
    // the Host or Transfer-Encoding is at fault, and false where only the target is wrong, since
    // the end of such a request is still certain.
    bool close;
    std::string says;  // in the body
  };
  // HTTP/1.1 must name a host, though the name may be empty, while HTTP/1.0 may leave the header
  // out. An absolute target may have its scheme in capitals and go without a path, which then
  // means the front page. Transfer codings are read across several header lines and without regard
  // to case: gzip is answered with 501 as a coding the server does not take, while chunked given
  // twice is a plain error, 400.
  const Case cases[] = {
      {"GET /healthz HTTP/1.1\r\n\r\n", 400, true, "must name its host (Host)"},
      {"GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400, true, "more than one Host"},
      {"GET /healthz HTTP/1.1\r\nHost: a/b\r\n\r\n", 400, true, "Host is not a host"},
      {"GET /healthz HTTP/1.1\r\nHost:\r\n\r\n", 200, false, "ok"},
      {"GET /healthz HTTP/1.1\r\nHost: [::1]:8080\r\n\r\n", 200, false, "ok"},
      {"GET /healthz HTTP/1.0\r\n\r\n", 200, false, "ok"},
      {"GET http://t/api/v1/zh?q=%E8%8C%B6 HTTP/1.1\r\n" + host + "\r\n", 200, false,
       "\"headword\":\"茶\""},
      {"GET HTTPS://t:8080?q=tea HTTP/1.1\r\n" + host + "\r\n", 200, false, "<q>tea</q>"},
      {"GET http://t HTTP/1.1\r\n" + host + "\r\n", 200, false, "<html"},
      {"\r\nGET /healthz HTTP/1.1\r\n" + host + "\r\n", 200, false, "ok"},
      {"\r\n\n\r\nGET /healthz HTTP/1.1\r\n" + host + "\r\n", 200, false, "ok"},
      {"GET /healthz HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
       501, true, "coded gzip"},
      {"GET /healthz HTTP/1.1\r\n" + host +
           "Transfer-Encoding: gzip\r\nTransfer-Encoding: Chunked\r\n\r\n0\r\n\r\n",
       501, true, "coded gzip"},
      {"GET /healthz HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 200,
       false, "ok"},
      {"GET /healthz HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n",
       400, true, "chunked more than once"},
      {"GET " + sixteen + " HTTP/1.1\r\n" + host + "\r\n", 200, false, "\"headword\":\"茶\""},
      {"GET " + sixteen + "&p16=1 HTTP/1.1\r\n" + host + "\r\n", 400, false,
       "more than 16 query parameters"},
      {"GET /?q=%E8%8C HTTP/1.1\r\n" + host + "\r\n", 400, false,
       "not a valid path and query (percent-encoding, UTF-8)"},
  };
  for (const Case& c : cases) {
    const WebResponse response = answer(c.request);
    EXPECT_EQ(response.status, c.status) << c.request << response.body;
    EXPECT_EQ(response.close, c.close) << c.request;
    EXPECT_NE(response.body.find(c.says), std::string::npos) << c.request << response.body;
  }
}

}  // namespace
}  // namespace dix::lookixd

#endif  // DIX_LOOKIX_PATH
