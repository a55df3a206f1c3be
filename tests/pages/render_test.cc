/*
 * Tests for the rendering of template lines and pages. WithQuery builds a context from a
 * URL-encoded query, and Render clears the output body and expands one line with RenderLine, which
 * appends a newline. The tests cover "[!& ...]" tags, the conditions that keep or drop the rest of
 * a line, the mapping from a page name and posted button to a template file, and RenderPage's
 * handling of a whole file. They also check the error text and escaping when a page fails.
 */
#include "pages/render_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "cgi/cgi_input.h"
#include "storage/data_file.h"
#include "storage/record.h"
#include "storage/text.h"

namespace corvane {
namespace {

// Only the query is filled in; every other context field keeps its default.
RequestContext WithQuery(const char* query) {
  RequestContext ctx;
  ParseUrlEncoded(query, ctx.query);
  return ctx;
}

// Clearing first makes the return value hold this one line only, since RenderLine appends to the
// body.
std::string Render(RequestContext& ctx, std::string_view line) {
  ctx.out.body().clear();
  EXPECT_TRUE(RenderLine(ctx, line));
  return ctx.out.body();
}

TEST(Conditions, KeepOrDropTheRestOfTheLine) {
  struct Case {
    const char* query;
    const char* line;
    const char* out;
  };
  // A "#" prefix marks a literal operand, and a false condition drops everything after its tag.
  // For "x[!& ?=get(a):get(b)]y[!& ?=get(a):#2]z" with a=1 and b=1, the first test holds and y is
  // kept. The second compares 1 with 2, so z is dropped and the result is "xy\n". An empty value
  // counts as absent for "?$", and "<" is strict, since n=10 fails "<10".
  const Case cases[] = {
      {"", "abc[!& font]def", "abcＭＳ Ｐゴシック, Osaka, sans-serif" "def\n"},
      {"id=7", "[!& ?$get(id)]<b>x</b>", "<b>x</b>\n"},
      {"id=", "[!& ?$get(id)]<b>x</b>", "\n"},
      {"", "[!& ?$get(id)]<b>x</b>", "\n"},
      {"mode=edit", "[!& ?=get(mode):#edit]kept", "kept\n"},
      {"mode=view", "[!& ?=get(mode):#edit]kept", "\n"},
      {"", "[!& ?=get(mode):#edit]kept", "\n"},
      {"mode=view", "[!& ?!get( mode ):#edit]kept", "kept\n"},
      {"n=9", "[!& ?<get(n):#10]small", "small\n"},
      {"n=10", "[!& ?<get(n):#10]small", "\n"},
      {"n=11", "[!& ?>get(n):10]big", "big\n"},
      {"a=1", "[!& ?=post(a):#1]q", "q\n"},
      {"", "[!& ?%#1:#1]never", "\n"},
      {"a=1&b=1", "x[!& ?=get(a):get(b)]y[!& ?=get(a):#2]z", "xy\n"},
      {"", "[!& ?@all:5]any", "any\n"},
      {"", "[!& ?@5:5]self", "self\n"},
      {"", "[!& ?@e3:5]facility", "facility\n"},
      {"", "[!& ?@g1:5]group", "\n"},
  };
  // Each case starts from a fresh context so no query value carries over.
  for (const auto& c : cases) {
    RequestContext ctx = WithQuery(c.query);
    EXPECT_EQ(Render(ctx, c.line), c.out) << c.query << " " << c.line;
  }
}

// The "@g" condition looks up the user's group record under usersGroupDir.
TEST(Conditions, GroupMembershipComesFromTheUsersGroupRecord) {
  char tmpl[] = "/tmp/corvane-render-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  // The key is set before WriteRecord, so the record is written and later read under the same key.
  SetDataKey({1, 2, 3, 4, 5, 6, 7, 8});
  RequestContext ctx;
  ctx.usersGroupDir = std::string(tmpl) + "/";
  Record r;
  // Groups are a comma-separated list. "@g1" fails although "11" contains a 1, so whole entries
  // are matched, not substrings.
  r.Set("group", "2,11");
  ASSERT_TRUE(RecordDir(ctx.usersGroupDir).WriteRecord("5", r));
  EXPECT_TRUE(EvaluateCondition(ctx, "@g11:5"));
  EXPECT_TRUE(EvaluateCondition(ctx, "@g2:5"));
  EXPECT_FALSE(EvaluateCondition(ctx, "@g1:5"));
  // User 6 has no record, so the condition is false rather than an error.
  EXPECT_FALSE(EvaluateCondition(ctx, "@g2:6"));
  // An id that carries a path part is refused.
  EXPECT_FALSE(EvaluateCondition(ctx, "@g2:../5"));
  RemoveDirectoryTree(tmpl);
}

// Blanks before the tag name are skipped, and a "]" after a closed tag is plain text.
TEST(Tags, TagNameSkipsLeadingBlanksAndStopsAtTheFirstCloser) {
  RequestContext ctx;
  ctx.imageUrl = "/corvane/images";
  EXPECT_EQ(Render(ctx, "<img src=\"[!&   imagepath]/a.gif\">]"), "<img src=\"/corvane/images/a.gif\">]\n");
  // With a default context, rootpath gives "/corvane" and version gives "v1.2". An unknown tag
  // renders as nothing.
  EXPECT_EQ(Render(ctx, "[!& rootpath][!& version][!& nosuchtag]."), "/corvanev1.2.\n");
}

TEST(Tags, OpenerIsNotFoundInsideATwoByteCharacter) {
  // 0x81 0x5B is "ー"; a lead byte followed by "[!& " must not start a tag
  // in the middle of a character.
  RequestContext ctx;
  // The output equals the input, so the tag after the lead byte stays literal text.
  std::string line = "\x81[!& version]";
  EXPECT_EQ(Render(ctx, line), line + "\n");
}

// Both runs of filler are far longer than the tag, and the expected string checks that every byte
// survives in order.
TEST(Tags, LongLinesAreNeitherCutNorOverflowed) {
  RequestContext ctx;
  std::string line(20000, 'x');
  line += "[!& version]";
  line += std::string(7000, 'y');
  EXPECT_EQ(Render(ctx, line), std::string(20000, 'x') + "v1.2" + std::string(7000, 'y') + "\n");
}

// A page ending in "_" is a family, and the posted button's name picks the member.
TEST(TemplateFiles, ButtonsChooseThePageOfAFamily) {
  struct Case {
    const char* page;
    const char* button;  // nullptr: no button posted
    const char* file;    // nullptr: refused
  };
  // "_list" appends to the family name, "__index" names a top-level page, and a "#3" suffix is
  // dropped. With no button, or a bare "__", the family's trailing underscore is removed. Names
  // that climb out with "..", start with "/" or "\", or carry a drive colon are refused.
  const Case cases[] = {
      {"schedule/day", nullptr, "schedule/day.html"},
      {"user/user_", "_list", "user/user_list.html"},
      {"user/user_", "__index", "index.html"},
      {"user/user_", "_list#3", "user/user_list.html"},
      {"user/user_", nullptr, "user/user.html"},
      {"user/user_", "__", "user/user.html"},
      {"a_", nullptr, "a_.html"},
      {"user/user_", "__../../etc/passwd", nullptr},
      {"../x", nullptr, nullptr},
      {"/x", nullptr, nullptr},
      {"\\x", nullptr, nullptr},
      {"c:x", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    RequestContext ctx;
    // Every case posts a "title" field, so the button is never the only posted field.
    ctx.post.Set("title", "t");
    if (c.button) ctx.post.Set(c.button, "ok");
    auto file = TemplateFileName(ctx, c.page);
    if (c.file) {
      ASSERT_TRUE(file) << c.page;
      EXPECT_EQ(*file, c.file) << c.page;
    } else {
      EXPECT_FALSE(file) << c.page;
    }
  }
}

TEST(RenderPage, StreamsTheFileAndKeepsOutputOfAFailedPage) {
  char tmpl[] = "/tmp/corvane-render-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  RequestContext ctx;
  ctx.templateDir = tmpl;
  // The file mixes CRLF and LF and ends without a newline.
  std::ofstream(std::string(tmpl) + "/p.html") << "one\r\ntwo [!& version]\nlast";
  ASSERT_TRUE(RenderPage(ctx, "p"));
  // Line endings are kept as written, and only the unterminated last line gets a newline.
  EXPECT_EQ(ctx.out.body(), "one\r\ntwo v1.2\nlast\n");

  // The second line opens a tag that never closes.
  std::ofstream(std::string(tmpl) + "/bad.html") << "ok\n[!& oops\n";
  RequestContext bad;
  bad.templateDir = tmpl;
  EXPECT_FALSE(RenderPage(bad, "bad"));
  EXPECT_EQ(bad.pageMessage, "違法なタグが発見されました。");
  // Output from lines before the failing one stays in the body.
  EXPECT_EQ(bad.out.body(), "ok\n");
  RemoveDirectoryTree(tmpl);
}

TEST(RenderPage, MissingPageNamesNoMarkupFromTheRequest) {
  char tmpl[] = "/tmp/corvane-render-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  // "notgtlt" lets later query values keep their angle brackets, and a
  // multipart body carries field names as typed.
  RequestContext ctx = WithQuery("notgtlt=1&html=%3Cscript%3Ex%3C/script%3E");
  ctx.templateDir = tmpl;
  ctx.post.Set("<img src=x onerror=alert(1)>", "v");
  EXPECT_FALSE(RenderPage(ctx, ctx.query.GetOr("html")));
  // Neither the message nor the body may contain the raw markup from the query or the post field
  // name.
  for (const std::string* text : {&ctx.pageMessage, &ctx.out.body()}) {
    EXPECT_EQ(text->find("<script>"), std::string::npos) << *text;
    EXPECT_EQ(text->find("<img"), std::string::npos) << *text;
  }
  // The unopened path appears in the message with its angle brackets escaped as entities.
  EXPECT_NE(ctx.pageMessage.find("ファイルが開けません。 :: <br>\"" + std::string(tmpl) +
                                 "/&lt;script&gt;x&lt;/script&gt;.html\""),
            std::string::npos)
      << ctx.pageMessage;
  // The failure output lists posted fields by index, with escaped names.
  EXPECT_NE(ctx.out.body().find("postdata[0] &lt;img src=x onerror=alert(1)&gt;<BR>\n"), std::string::npos);
  RemoveDirectoryTree(tmpl);
}

}  // namespace
}  // namespace corvane
