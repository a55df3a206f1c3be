// The whereabouts board of the top page, its update form and the list of
// recent destinations.
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/custom_items.h"
#include "accounts/groups.h"
#include "accounts/login.h"
#include "accounts/users.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "pages/top_page.h"
#include "schedule/entry.h"
#include "schedule/field.h"
#include "storage/record.h"

namespace corvane {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// This is the reverse of ParamOf's order: the query wins, so the board's link decides the user and
// group. After the recent-destinations round trip the query holds only recordselect, and the
// posted fields take over.
const std::string* QueryThenPost(const RequestContext& ctx, std::string_view name) {
  const std::string* value = ctx.query.Get(name);
  return value ? value : ctx.post.Get(name);
}

std::string FontOpen() { return std::string("<FONT SIZE=\"2\" FACE=\"") + kJapaneseFont + "\">"; }

// Type, name and label are written without escaping, and every caller passes fixed text. extra
// goes in verbatim before the style attribute, for example an onClick handler.
std::string Button(std::string_view type, std::string_view name, std::string_view label,
                   std::string_view extra = "") {
  return "<INPUT TYPE=\"" + std::string(type) + "\" NAME=\"" + std::string(name) + "\" VALUE=\"" +
         std::string(label) + "\"" + std::string(extra) + " STYLE=\"font-family:" + kButtonFont + "\">";
}

// Text inside a JavaScript string inside an HTML attribute: quotes and
// backslashes escaped for the script, then '&', '"', '<' and '>' for the
// attribute (an entity in stored text would otherwise turn into a quote
// that ends the string). The second byte of a Shift_JIS character may be a
// backslash and is left as it is.
std::string ScriptText(std::string_view text) {
  std::string js;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    // A Shift_JIS lead byte and the byte after it are copied as a pair, so a trail byte equal to a
    // backslash is not doubled. A lead byte in the last position falls through to the single-byte
    // cases.
    if (lead && i + 1 < text.size()) {
      js += text.substr(i, 2);
      ++i;
    } else if (c == '\\' || c == '\'') {
      js += '\\';
      js += static_cast<char>(c);
    } else if (c == '\n') {
      js += "\\n";
    } else if (c == '\r') {
      js += "\\r";
    } else if (c < 0x20) {
      js += ' ';
    } else {
      js += static_cast<char>(c);
    }
  }
  return EscapeHtml(js);
}

// A group id that may go into links and name a membership file: "all" or a
// decimal id.
bool IsBoardGroup(std::string_view group) { return group == "all" || IsDecimalId(group); }

// The group on show: the posted choice, the link's, the user's
// representative group, his first group, else everybody.
std::string BoardGroup(RequestContext& ctx, const std::string& user) {
  // The posted choice comes before the link's. An empty value is skipped, but a present value that
  // is neither "all" nor a decimal id shows everybody instead of falling back to the user's own
  // group.
  for (const std::string* chosen : {ctx.post.Get("groupid"), ctx.query.Get("groupid")}) {
    if (chosen && !chosen->empty()) return IsBoardGroup(*chosen) ? *chosen : "all";
  }
  std::optional<Record> options = LoginUserOptions(ctx);
  std::string first = options ? options->GetOr("firstgroup") : "";
  if (!first.empty() && IsDecimalId(first)) return first;
  std::vector<std::string> groups = GroupsOfUser(ctx, user);
  if (!groups.empty() && IsDecimalId(groups.front())) return groups.front();
  return "all";
}

std::string BoardUrl(const RequestContext& ctx, const std::string& group, int scope) {
  // group is written unescaped; callers pass BoardGroup's result, which is "all" or a decimal id.
  // scope may be one past either end here, for the pager's links, and WriteBoard clamps it on the
  // next request.
  return EscapeAttribute(ctx.scriptUrl) + "?html=today/index&groupid=" + group + "&scope=" + std::to_string(scope);
}

std::string Spacer(const RequestContext& ctx, int width, int height) {
  return "<IMG SRC=\"" + EscapeAttribute(ctx.imageUrl) + "/spacer.gif\" WIDTH=\"" + std::to_string(width) +
         "\" HEIGHT=\"" + std::to_string(height) + "\" BORDER=\"0\" ALT=\"\">";
}

// The place and contact of a stored destination.
std::pair<std::string, std::string> SplitDestination(std::string_view text) {
  // Splits at the first line feed only, so the contact keeps any later ones. Text without a line
  // feed is all place: "Head office" gives the pair "Head office" and "".
  size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return {std::string(text), ""};
  return {std::string(text.substr(0, lf)), std::string(text.substr(lf + 1))};
}

// Writes two rows per user. The first is the name, linking to the update form for that user. The
// second is the current destination, left out when there is no field record, the user is back
// ("return"), or record0 has no place.
void WriteUserRows(RequestContext& ctx, const Record& user, const std::string& group, int scope) {
  Response& out = ctx.out;
  std::string id = user.GetOr("id");
  std::string name = user.GetOr("name");
  // The id names the record file, so only a decimal id is read; otherwise field stays empty and
  // only the name row is written.
  std::optional<Record> field = IsDecimalId(id) ? RecordDir(ctx.fieldDir).ReadRecord(id) : std::nullopt;
  std::string alert;
  std::string tel2 = user.GetOr("tel2");
  if (!tel2.empty()) alert += name + " 外出時連絡先： " + tel2 + "  ";
  if (field && !field->GetOr("tel").empty()) alert += name + field->GetOr("title") + ":" + field->GetOr("tel");
  std::string icon;
  // The icon appears only when there is a number to show. Clicking it shows the numbers in an
  // alert, and the link then reloads the same group and page of the board.
  if (!alert.empty()) {
    icon = "<A HREF=\"" + BoardUrl(ctx, group, scope) + "\" onClick=\"alert('" + ScriptText(alert) + "')\"><IMG SRC=\"" +
           EscapeAttribute(ctx.imageUrl) + "/today/cellular.gif\" WIDTH=\"16\" HEIGHT=\"16\" BORDER=\"0\" ALT=\"\"></A>";
  } else {
    icon = Spacer(ctx, 16, 16);
  }
  out.Write(std::string("<TR><TD BGCOLOR=\"") + kLabelColor + "\" NOWRAP>" + FontOpen() + icon + " <A HREF=\"" +
            EscapeAttribute(ctx.scriptUrl) + "?html=field/field_regist&userid=" + EscapeAttribute(id) + "&groupid=" + group +
            "&scope=" + std::to_string(scope) + "\" TARGET=\"main\">" + StoredText(name) + "</A></FONT></TD></TR>\n");
  if (!field || field->Has("return")) return;
  auto [place, contact] = SplitDestination(field->GetOr("record0"));
  if (place.empty()) return;
  std::string row = std::string("<TR><TD BGCOLOR=\"") + kBodyColor + "\" NOWRAP>" + FontOpen();
  if (!contact.empty()) {
    row += "<A HREF=\"" + BoardUrl(ctx, group, scope) + "\" onClick=\"alert('" + ScriptText(place + " : " + contact) +
           "')\"><IMG SRC=\"" + EscapeAttribute(ctx.imageUrl) +
           "/today/phone.gif\" WIDTH=\"15\" HEIGHT=\"12\" BORDER=\"0\" ALT=\"\"></A>";
  } else {
    row += Spacer(ctx, 15, 12);
  }
  row += " " + StoredText(place);
  // Stored values are twice the slot, so halving gives slot 0..47. Stored "36" gives slot 18,
  // "09:00 am"; "60" gives 30, "03:00 pm". A missing value's default -1 halves to 0 in integer
  // division, so the Has checks, not the range test, are what exclude it.
  int begin = std::atoi(field->GetOr("begin", "-1").c_str()) / 2;
  int end = std::atoi(field->GetOr("end", "-1").c_str()) / 2;
  bool timed = field->Has("begin") && field->Has("end") && begin >= 0 && begin <= 47 && end >= 0 && end <= 47;
  bool gohome = field->Has("gohome");
  if (timed) {
    row += "(" + BoardTimeLabel(begin) + "\n-" + BoardTimeLabel(end) + "\n" + (gohome ? " 直帰 " : "") + ")";
  } else if (gohome) {
    row += "(直帰)";
  }
  out.Write(row + "</FONT></TD></TR>\n");
}

void WriteBoard(RequestContext& ctx) {
  std::optional<std::string> login = ResolveLoginUser(ctx);
  if (!login) return;
  std::optional<Record> options = LoginUserOptions(ctx);
  if (!options || OptionNumber(*options, "show-field") != 1) return;
  std::string group = BoardGroup(ctx, *login);
  std::vector<Record> users = UsersOfGroup(ctx, group);
  int pages = BoardPageCount(static_cast<int>(users.size()));
  const std::string* scopeText = ctx.query.Get("scope");
  // With 25 users, BoardPageCount gives 1 + (15 + 9) / 10 = 3 pages, scopes 0..2, so a link with
  // scope=5 shows index 2. With no users there is still one page, so pages - 1 never goes
  // negative.
  int scope = scopeText ? ParseNumber(*scopeText) : 0;
  // A page past the last (an old link after users left) shows the last one.
  if (scope < 0) scope = 0;
  if (scope >= pages) scope = pages - 1;

  Response& out = ctx.out;
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  // Changing the group submits this form at once. Its action carries no scope, so a new group
  // opens on its first page, and the posted groupid takes precedence in BoardGroup.
  out.Write("<TR><FORM METHOD=\"POST\" ACTION=\"" + EscapeAttribute(ctx.scriptUrl) + "?html=today/index\">\n");
  out.Write(std::string("<TD WIDTH=\"39%\" BGCOLOR=\"") + kLabelColor + "\" NOWRAP><FONT SIZE=\"2\" COLOR=\"#0023A5\" FACE=\"" +
            kJapaneseFont + "\"><B>■行き先案内板</B>\n");
  out.Write("<SELECT NAME=\"groupid\" onChange=\"this.form.submit()\">");
  out.Write(std::string("<OPTION VALUE=\"all\"") + (group == "all" ? " SELECTED" : "") + ">全員\n");
  for (const Record& g : LoadGroups(ctx)) {
    std::string id = g.GetOr("id");
    out.Write("<OPTION VALUE=\"" + EscapeAttribute(id) + "\"" + (id == group ? " SELECTED" : "") + ">" +
              StoredText(g.GetOr("name")) + "\n");
  }
  out.Write("</SELECT></FONT></TD></FORM></TR>\n");
  out.Write(std::string("<TR><TD BGCOLOR=\"") + kLabelColor + "\" ALIGN=\"RIGHT\" NOWRAP>");
  // Pager gets the page number counted from 1. Its previous and next links may point at scope -1
  // or scope equal to pages, which the clamp above absorbs.
  Pager(ctx, "Page", scope + 1, pages, "\"" + BoardUrl(ctx, group, scope - 1) + "\"",
        "\"" + BoardUrl(ctx, group, scope + 1) + "\"", EscapeAttribute(ctx.imageUrl) + "/today");
  out.Write("</TD></TR>\n");
  // Every page has ten slots. Slots past the last user get a spacer row, so the last page keeps
  // the board's height.
  for (int i = 0; i < kBoardPageSize; ++i) {
    size_t at = static_cast<size_t>(scope * kBoardPageSize + i);
    if (at < users.size()) {
      WriteUserRows(ctx, users[at], group, scope);
    } else {
      out.Write(std::string("<TR><TD BGCOLOR=\"") + kLabelColor + "\">" + Spacer(ctx, 16, 13) + "</TD></TR>\n");
    }
  }
  out.Write("</TABLE>\n");
}

std::string TimeSelect(std::string_view name, const std::string* selected) {
  // An empty or missing value selects nothing, because -1 matches no option. Any odd value also
  // selects nothing, since the options carry only even values 0, 2 .. 94, twice their slot.
  int chosen = selected && !selected->empty() ? std::atoi(selected->c_str()) : -1;
  std::string select = "<SELECT NAME=\"" + std::string(name) + "\">\n";
  for (int slot = 0; slot < 48; ++slot) {
    int value = slot * 2;
    select += "<OPTION VALUE=\"" + std::to_string(value) + "\"" + (value == chosen ? " SELECTED" : "") + ">" +
              BoardTimeLabel(slot) + "\n";
  }
  return select + "</SELECT>";
}

std::string TextInput(std::string_view name, int size, int maxlength, std::string_view value) {
  return "<INPUT TYPE=\"text\" NAME=\"" + std::string(name) + "\" SIZE=\"" + std::to_string(size) +
         "\" MAXLENGTH=\"" + std::to_string(maxlength) + "\" VALUE=\"" + EscapeAttribute(value) + "\">";
}

void CannotProcess(RequestContext& ctx) {
  ctx.out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n<TR><TD>" + FontOpen() +
                "処理できません</FONT></TD></TR>\n</TABLE>\n");
}

void WriteRegistForm(RequestContext& ctx) {
  std::optional<std::string> login = ResolveLoginUser(ctx);
  if (!login) return CannotProcess(ctx);
  // Without a userid the form edits the login user's own entry. Any logged-in user may open
  // another user's entry.
  const std::string* asked = QueryThenPost(ctx, "userid");
  std::string userId = asked ? *asked : *login;
  std::optional<Record> user = ReadUser(ctx, userId);
  if (!user) return CannotProcess(ctx);
  const std::string* groupText = QueryThenPost(ctx, "groupid");
  // Only a group IsBoardGroup accepts is kept, because the hidden field below writes it without
  // escaping. Otherwise no groupid is carried.
  std::string group = groupText && IsBoardGroup(*groupText) ? *groupText : "";
  Record field = RecordDir(ctx.fieldDir).ReadRecord(userId).value_or(Record());

  // Coming back from the recent-destinations list the choice and the rest
  // of the form come from the body; otherwise from the stored record.
  std::string destination, tel, title, begin, end;
  bool gohome;
  const std::string* selected = ctx.query.Get("recordselect");
  // recordselect=on is part of WriteRecordList's form action. recordlist must be a single digit
  // 0..9, the radio values that list writes; anything else leaves the destination empty. The other
  // inputs come back from the hidden copies of the first form.
  if (selected && *selected == "on") {
    std::string n = ctx.post.GetOr("recordlist");
    if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') destination = field.GetOr("record" + n);
    tel = ctx.post.GetOr("tel");
    title = ctx.post.GetOr("title", "携帯２");
    begin = ctx.post.GetOr("begin");
    end = ctx.post.GetOr("end");
    gohome = ctx.post.Has("gohome");
  } else {
    destination = field.GetOr("record0");
    tel = field.GetOr("tel");
    title = field.GetOr("title", "携帯２");
    begin = field.GetOr("begin");
    end = field.GetOr("end");
    gohome = field.Has("gohome");
  }
  auto [place, contact] = SplitDestination(destination);
  // The placeholder is the input's actual value, not a hint, so it is posted unless the user
  // replaces it.
  if (contact.empty()) contact = "(連絡先)";

  Response& out = ctx.out;
  std::string cgi = EscapeAttribute(ctx.scriptUrl);
  // The three submit buttons share this form. "外出" posts yes. "帰社" posts return, which FieldAction
  // stores as "on", so the board hides the destination. "履歴から選択" posts __field/field_record, for
  // which FieldAction stores nothing.
  out.Write("<FORM ACTION=\"" + cgi + "?html=today/index_&action=fieldregist\" METHOD=\"POST\">\n");
  out.Write("<INPUT TYPE=\"hidden\" NAME=\"userid\" VALUE=\"" + EscapeAttribute(userId) + "\">\n");
  if (!group.empty()) out.Write("<INPUT TYPE=\"hidden\" NAME=\"groupid\" VALUE=\"" + group + "\">\n");
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  LabelValueRow(ctx, "名前", StoredText(user->GetOr("name")));
  LabelValueRow(ctx, " 携帯機器 :",
                StoredText(user->GetOr("tel2")) + " " + TextInput("tel", 20, 20, tel) + " (" +
                    TextInput("title", 10, 10, title) + ")");
  LabelValueRow(ctx, "行き先:",
                TextInput("place", 30, 30, place) + " " + TextInput("contact", 20, 30, contact) + " " +
                    Button("submit", "__field/field_record", "履歴から選択"));
  LabelValueRow(ctx, "時間",
                TimeSelect("begin", &begin) + " ～ " + TimeSelect("end", &end) +
                    " <LABEL><INPUT TYPE=\"checkbox\" NAME=\"gohome\" VALUE=\"on\"" + (gohome ? " CHECKED" : "") +
                    ">直帰</LABEL>");
  out.Write("</TABLE>\n<P ALIGN=\"CENTER\">" + Button("submit", "yes", "外出") + " " +
            Button("submit", "return", "帰社") + " " +
            Button("reset", "no", "キャンセル", " onClick=\"history.back()\"") + "</P>\n</FORM>\n");
}

void WriteRecordList(RequestContext& ctx) {
  const std::string* userId = ctx.post.Get("userid");
  // This page is reached by posting the update form, so the user comes from the body only. It must
  // be a decimal id because it names the record file.
  if (!ResolveLoginUser(ctx) || !userId || !IsDecimalId(*userId)) return CannotProcess(ctx);
  Record field = RecordDir(ctx.fieldDir).ReadRecord(*userId).value_or(Record());
  Response& out = ctx.out;
  out.Write("<FORM METHOD=\"POST\" ACTION=\"" + EscapeAttribute(ctx.scriptUrl) +
            "?html=field/field_regist&recordselect=on\">\n");
  out.Write("<TABLE WIDTH=\"100%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n");
  std::string radios;
  // The loop stops at the first missing entry, since PushDestination keeps the history contiguous
  // from record0. The newest entry, record0, is checked by default.
  for (int n = 0; n < kFieldHistory; ++n) {
    const std::string* destination = field.Get("record" + std::to_string(n));
    if (!destination) break;
    auto [place, contact] = SplitDestination(*destination);
    radios += "<LABEL><INPUT TYPE=\"radio\" NAME=\"recordlist\" VALUE=\"" + std::to_string(n) + "\"" +
              (n == 0 ? " CHECKED" : "") + ">" + StoredText(place) + "(" + StoredText(contact) + ")</LABEL><BR>\n";
  }
  LabelValueRow(ctx, "行き先", radios.empty() ? std::string("&nbsp;") : radios);
  out.Write("</TABLE>\n");
  // The rest of the update form travels on, so that nothing typed is lost.
  for (size_t i = 0; i < ctx.post.Count(); ++i) {
    if (ctx.post.NameAt(i) == "recordlist") continue;
    out.Write("<INPUT TYPE=\"HIDDEN\" NAME=\"" + EscapeAttribute(ctx.post.NameAt(i)) + "\" VALUE=\"" +
              EscapeAttribute(ctx.post.ValueAt(i)) + "\">\n");
  }
  out.Write("<P ALIGN=\"CENTER\">" + Button("submit", "ok", "OK") + " " +
            Button("reset", "no", "キャンセル", " onClick=\"history.back()\"") + "</P>\n</FORM>\n");
}

}  // namespace

// Dispatches by prefix; a tag matching none of them writes nothing.
void FieldTag(RequestContext& ctx, std::string_view tag) {
  if (StartsWith(tag, "fieldlist")) {
    WriteBoard(ctx);
  } else if (StartsWith(tag, "fieldregistform")) {
    WriteRegistForm(ctx);
  } else if (StartsWith(tag, "fieldrecordlist")) {
    WriteRecordList(ctx);
  }
}

}  // namespace corvane
