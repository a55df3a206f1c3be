// The shared HTML fragments: markup every page relies on.
#include "pages/fragments.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// Counts the occurrences of piece in text. Each new search starts one character after the previous
// match, so overlapping matches count too: "aa" in "aaa" gives 2.
size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) n++;
  return n;
}

// The table shows that DateText leaves out each part it is not given. A year of 0 or -1, a month
// of 0 and a day of 0 are all dropped, and the weekday is added in parentheses only when it is
// non-empty. Year -1, month 0, day 5 gives just "5日", and all zeros give an empty string.
TEST(DateTextTest, WritesOnlyThePartsThatAreGiven) {
  struct Case {
    int year, month, day;
    const char* weekday;
    const char* text;
  };
  const Case cases[] = {
      {2001, 4, 10, "火", "2001年4月10日 (火)"},
      {0, 4, 10, "", "4月10日"},
      {0, 12, 31, "月", "12月31日 (月)"},
      {2001, 0, 0, "", "2001年"},
      {-1, 0, 5, "", "5日"},
      {0, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    // The streamed year/month/day names the failing case in the gtest message, because the table
    // entries carry no label of their own.
    EXPECT_EQ(DateText(c.year, c.month, c.day, c.weekday), c.text) << c.year << "/" << c.month << "/" << c.day;
  }
}

// LabelValueRow uses a 20%/80% split; LabelValueRowSized takes both widths as percentages. An
// empty label or value is written as "<br>", so neither cell is left with no content.
TEST(LabelValueRowTest, WritesTheRowAndKeepsEmptyCellsOpen) {
  RequestContext ctx;
  // The value goes into the cell as it is, with no escaping, so callers can pass form controls as
  // markup.
  LabelValueRow(ctx, "名前", "<INPUT NAME=\"name\">");
  EXPECT_EQ(ctx.out.body(),
            "<TR>\n"
            "<TD WIDTH=\"20%\" BGCOLOR=\"#ACC1FF\" ALIGN=\"RIGHT\" NOWRAP><FONT SIZE=\"2\" COLOR=\"#0023A3\">名前"
            "</font></td>\n"
            "<TD WIDTH=\"80%\" BGCOLOR=\"#D5E0FF\" NOWRAP><FONT SIZE=\"2\"><INPUT NAME=\"name\"></font></td></tr>\n");

  RequestContext empty;
  // With empty label and value, both cells get "<br>" in place of the text, and the widths come
  // straight from the last two arguments.
  LabelValueRowSized(empty, "", "", 30, 70);
  EXPECT_EQ(empty.out.body(),
            "<TR>\n"
            "<TD WIDTH=\"30%\" BGCOLOR=\"#ACC1FF\" ALIGN=\"RIGHT\" NOWRAP><FONT SIZE=\"2\" COLOR=\"#0023A3\">"
            "<br></font></td>\n"
            "<TD WIDTH=\"70%\" BGCOLOR=\"#D5E0FF\" NOWRAP><FONT SIZE=\"2\"><br></font></td></tr>\n");
}

// PageErrorBox writes a centered 350-wide table. It has a blue title band with the fixed title
// "ページが開けません。", the message on its own line, and a back button driven by history.back().
TEST(MessageBoxTest, BandMessageAndABackOrCloseButton) {
  RequestContext ctx;
  PageErrorBox(ctx, "ユーザ情報が読み取れません。");
  const std::string& page = ctx.out.body();
  EXPECT_NE(page.find("<TABLE WIDTH=\"350\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"5\">"), std::string::npos);
  EXPECT_NE(page.find("BGCOLOR=\"#4266D3\"><FONT SIZE=\"2\" COLOR=\"#ffffff\"><B>■ ページが開けません。</B>"),
            std::string::npos);
  EXPECT_NE(page.find("<FONT SIZE=\"2\" COLOR=\"#000000\">ユーザ情報が読み取れません。<BR>"), std::string::npos);
  EXPECT_NE(page.find("VALUE=\"戻る\" onClick=\"history.back()\""), std::string::npos);
  // The plain box must contain no window.close() at all, so the only way out it offers is going
  // back in history.
  EXPECT_EQ(page.find("window.close()"), std::string::npos);
  // rfind with position 0 is a starts-with check: the box must begin with <CENTER>.
  EXPECT_EQ(page.rfind("<CENTER>", 0), 0u);

  RequestContext popup;
  // With the flag set, the button keeps its label but closes the window instead of going back, and
  // no history.back() is written.
  PageErrorBoxInPopup(popup, "x", true);
  EXPECT_NE(popup.out.body().find("VALUE=\"戻る\" onClick=\"window.close()\""), std::string::npos);
  EXPECT_EQ(popup.out.body().find("history.back()"), std::string::npos);

  RequestContext wide;
  // MessageBox takes the title and table width as text. "500" replaces the default 350, and the
  // title is written after "■ " in the band.
  MessageBox(wide, "題", "本文", "500", false);
  EXPECT_NE(wide.out.body().find("<TABLE WIDTH=\"500\""), std::string::npos);
  EXPECT_NE(wide.out.body().find("<B>■ 題</B>"), std::string::npos);
}

// ConfirmBox always shows the title "ファイル削除の確認", whatever the message. The message is written
// unescaped, quotes included.
TEST(ConfirmBoxTest, YesButtonOnlyWithAForm) {
  RequestContext ctx;
  ConfirmBox(ctx, "\"山田\" を削除してよろしいですか？",
             "<FORM METHOD=\"POST\" ACTION=\"/c?html=x&action=userdelete\">",
             "<INPUT TYPE=\"HIDDEN\" NAME=\"userid\" VALUE=\"3\">");
  const std::string& page = ctx.out.body();
  EXPECT_NE(page.find("<B>■ ファイル削除の確認</B>"), std::string::npos);
  EXPECT_NE(page.find("\"山田\" を削除してよろしいですか？"), std::string::npos);
  // The caller's form opening tag is placed right after the row start. The hidden inputs come
  // before the yes button so they are posted with it, and the cancel button is a reset that also
  // goes back in history.
  EXPECT_NE(page.find("<TR BGCOLOR=\"#D5E0FF\"><FORM METHOD=\"POST\" ACTION=\"/c?html=x&action=userdelete\">\n"
                      "<TD ALIGN=\"CENTER\"><INPUT TYPE=\"HIDDEN\" NAME=\"userid\" VALUE=\"3\">"
                      "<INPUT TYPE=\"submit\" name=\"yes\" VALUE=\"はい\">"
                      "<INPUT TYPE=\"reset\"   NAME=\"no\"     VALUE=\"キャンセル\" onClick=\"history.back()\">"),
            std::string::npos);
  // Exactly one <FORM: when the caller supplies a form tag, ConfirmBox adds no form of its own.
  EXPECT_EQ(Count(page, "<FORM"), 1u);

  RequestContext none;
  // With no form text there is no yes button at all. The cancel button sits in a bare "<FORM>" so
  // it still renders as a control.
  ConfirmBox(none, "", "", "");
  const std::string& plain = none.out.body();
  EXPECT_EQ(plain.find("name=\"yes\""), std::string::npos);
  EXPECT_NE(plain.find("<FORM>\n<INPUT TYPE=\"reset\"   NAME=\"no\"     VALUE=\"キャンセル\""), std::string::npos);
  // An empty message still gives the row a line.
  EXPECT_NE(plain.find("COLOR=\"#000000\"><BR></FONT>"), std::string::npos);
}

// The label of option `slot` in a list, e.g. "<OPTION VALUE=\"24\">12:00pm".
std::string OptionOf(const std::string& list, int slot) {
  // The closing quote is part of the prefix, so slot 2 does not match "<OPTION VALUE=\"24\"". The
  // label runs to the next newline; if none follows, find gives npos and substr takes the rest of
  // the text.
  std::string start = "<OPTION VALUE=\"" + std::to_string(slot) + "\"";
  size_t at = list.find(start);
  if (at == std::string::npos) return "";
  return list.substr(at, list.find('\n', at) - at);
}

// The text of the second list (after the "～").
std::string SecondList(const std::string& lists) { return lists.substr(lists.find("～")); }

// Slots are half hours from 0 to 48: slot 18 is 9:00am, 24 is 12:00pm and 48 reads "00:00am". The
// first two arguments pick the selected slot of the "from" and "to" lists, here 18 and 25.
TEST(TimeRangeSelectsTest, HalfHourLabels) {
  std::string ampm;
  FromToSelects(18, 25, true, true, ampm);
  struct Case {
    int slot;
    const char* option;
  };
  const Case withAmPm[] = {
      {0, "<OPTION VALUE=\"0\">0:00am"},
      {1, "<OPTION VALUE=\"1\">0:30am"},
      {18, "<OPTION VALUE=\"18\" SELECTED>9:00am"},
      {23, "<OPTION VALUE=\"23\">11:30am"},
      {24, "<OPTION VALUE=\"24\">12:00pm"},
      {25, "<OPTION VALUE=\"25\">12:30pm"},
      {26, "<OPTION VALUE=\"26\">1:00pm"},
      {47, "<OPTION VALUE=\"47\">11:30pm"},
      {48, "<OPTION VALUE=\"48\">00:00am"},
  };
  for (const Case& c : withAmPm) EXPECT_EQ(OptionOf(ampm, c.slot), c.option) << c.slot;
  EXPECT_EQ(ampm.rfind("<SELECT NAME=\"from\">\n", 0), 0u);
  EXPECT_NE(ampm.find("</SELECT>\n～\n<SELECT NAME=\"to\">\n"), std::string::npos);
  // Each list holds slots 0 to 48, which is 49 options, so the two lists together give 98.
  EXPECT_EQ(Count(ampm, "<OPTION"), 98u);
  EXPECT_EQ(Count(ampm, " SELECTED"), 2u);
  EXPECT_NE(ampm.find("<OPTION VALUE=\"25\" SELECTED>12:30pm"), std::string::npos);

  std::string plain;
  // Without am/pm the labels use the 24-hour clock, and slot 48 reads "24:00". The custom names
  // replace "from" and "to".
  TimeRangeSelects(0, 48, false, true, "begin", "end", plain);
  EXPECT_EQ(OptionOf(plain, 0), "<OPTION VALUE=\"0\" SELECTED>0:00");
  EXPECT_EQ(OptionOf(plain, 19), "<OPTION VALUE=\"19\">9:30");
  EXPECT_EQ(OptionOf(plain, 48), "<OPTION VALUE=\"48\">24:00");
  // OptionOf finds the first list's slot 48 first, and that one is not selected. SecondList moves
  // the search to the "to" list, where 48 is the selected value.
  EXPECT_EQ(OptionOf(SecondList(plain), 48), "<OPTION VALUE=\"48\" SELECTED>24:00");
  EXPECT_EQ(plain.rfind("<SELECT NAME=\"begin\">\n", 0), 0u);
  // Nothing may follow the second list's closing tag. The last 10 characters are exactly
  // "</SELECT>\n".
  EXPECT_EQ(plain.substr(plain.size() - 10), "</SELECT>\n");
}

// Hourly lists keep half-hour slot numbers as values but list only the even slots: 25 per list, 50
// in all. The selection is made by hour, so "from" 25 (12:30) selects slot 24.
TEST(TimeRangeSelectsTest, HourlyListsSelectByHour) {
  std::string ampm;
  FromToSelects(25, 48, true, false, ampm);
  EXPECT_EQ(Count(ampm, "<OPTION"), 50u);
  EXPECT_EQ(OptionOf(ampm, 0), "<OPTION VALUE=\"0\">0:00am");
  // Noon belongs to the morning in the hourly list, and 24:00 reads 12:00pm.
  EXPECT_EQ(OptionOf(ampm, 24), "<OPTION VALUE=\"24\" SELECTED>12:00am");
  EXPECT_EQ(OptionOf(ampm, 26), "<OPTION VALUE=\"26\">1:00pm");
  EXPECT_EQ(OptionOf(ampm, 48), "<OPTION VALUE=\"48\">12:00pm");
  EXPECT_EQ(OptionOf(SecondList(ampm), 48), "<OPTION VALUE=\"48\" SELECTED>12:00pm");
  // Odd slots never appear in an hourly list.
  EXPECT_EQ(ampm.find("<OPTION VALUE=\"25\""), std::string::npos);

  std::string plain;
  // A "from" of -1 selects nothing, and a "to" of 3 selects slot 2 (1:00), so exactly one SELECTED
  // remains.
  FromToSelects(-1, 3, false, false, plain);
  EXPECT_EQ(OptionOf(plain, 0), "<OPTION VALUE=\"0\">0:00");
  EXPECT_EQ(OptionOf(SecondList(plain), 2), "<OPTION VALUE=\"2\" SELECTED>1:00");
  EXPECT_EQ(Count(plain, " SELECTED"), 1u);
}

// Each known page name maps to its own directory in the manual under siteUrl. Any other name,
// including "Today" with a capital letter, falls back to the manual's /index.html, so the match is
// case-sensitive.
TEST(HelpLinkTest, ManualPagesOnTheMakersSite) {
  RequestContext ctx;
  ctx.config.siteUrl = "http://www.example.jp/";
  struct Case {
    const char* page;
    const char* path;
  };
  const Case cases[] = {
      {"index", "/index.html"},
      {"setup", "/setup/index.html"},
      {"today", "/today/index.html"},
      {"email", "/email/index.html"},
      {"schedule", "/calendar/index.html"},
      {"todo", "/todos/index.html"},
      {"board", "/messages/index.html"},
      {"address", "/addresses/index.html"},
      {"bookmark", "/bookmarks/index.html"},
      {"memo", "/memos/index.html"},
      {"mail", "/index.html"},
      {"Today", "/index.html"},
  };
  for (const Case& c : cases) {
    // HelpLink appends to the body, so it is cleared before each case.
    ctx.out.body().clear();
    HelpLink(ctx, c.page);
    EXPECT_EQ(ctx.out.body(), std::string("<a href=\"http://www.example.jp/manual/Riruvo12") + c.path +
                                  "\" target=\"NEW\">ヘルプ</a>\n")
        << c.page;
  }
  ctx.out.body().clear();
  // An empty page name writes nothing, even when a site is set.
  HelpLink(ctx, "");
  EXPECT_EQ(ctx.out.body(), "");

  RequestContext noSite;
  HelpLink(noSite, "today");
  // Without a siteUrl, neither the link nor the bare URL is produced.
  EXPECT_EQ(noSite.out.body(), "");
  EXPECT_EQ(HelpUrl(noSite, "today"), "");
}

// The back arrow is a link only when page > 1, and the forward arrow only when page < pages.
// Otherwise the grey image is shown with no link.
TEST(PagerTest, ArrowsLinkOnlyWhereThereIsAPage) {
  struct Case {
    int page, pages;
    bool back, forward;
  };
  const Case cases[] = {{1, 1, false, false}, {2, 3, true, true}, {1, 3, false, true}, {3, 3, true, false}};
  for (const Case& c : cases) {
    RequestContext ctx;
    // The link arguments are passed with their own quotes. Pager writes them after HREF= as they
    // are, so the caller controls the quoting.
    Pager(ctx, "Page", c.page, c.pages, "\"/c?scope=0\"", "\"/c?scope=2\"", "/corvane/images/today");
    const std::string& out = ctx.out.body();
    std::string label = "<FONT SIZE=\"2\" FACE=\"ＭＳ Ｐゴシック, Osaka, sans-serif\"><B> Page " +
                        std::to_string(c.page) + "/" + std::to_string(c.pages) + " </B></FONT>";
    EXPECT_NE(out.find(label), std::string::npos) << c.page;
    EXPECT_EQ(out.find("<A HREF=\"/c?scope=0\" TARGET=\"main\"><IMG SRC=\"/corvane/images/today/back.gif\"") !=
                  std::string::npos,
              c.back)
        << c.page << "/" << c.pages;
    EXPECT_EQ(out.find("/corvane/images/today/back_gry.gif") != std::string::npos, !c.back);
    EXPECT_EQ(out.find("<A HREF=\"/c?scope=2\" TARGET=\"main\"><IMG SRC=\"/corvane/images/today/forward.gif\"") !=
                  std::string::npos,
              c.forward);
    EXPECT_EQ(out.find("/corvane/images/today/forward_gry.gif") != std::string::npos, !c.forward);
    // The number of anchors equals the number of live arrows, which shows that grey images are
    // never wrapped in links.
    EXPECT_EQ(Count(out, "<A HREF"), size_t(c.back) + size_t(c.forward));
  }
}

}  // namespace
}  // namespace corvane
