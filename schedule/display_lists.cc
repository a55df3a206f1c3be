/*
 * Writes the pop-up pages that change a column of the day view's display list and that save,
 * delete or rename saved lists. Each page reads its shared parameters (return page, date and list
 * number) through ReadListRequest and then opens a form that posts back to the main window's view
 * with an action, schedule_viewsave, schedule_deletedisp or schedule_modifydisp, which
 * DisplayListAction carries out. The column chooser instead links straight to the view with
 * schedule_change and a whole new list, built from the working list with one position replaced.
 * Which member folders are open is kept in the "open" parameter as a string of folder letters.
 */
#include "schedule/display_lists.h"

#include <optional>
#include <string>
#include <vector>

#include "accounts/custom_items.h"
#include "accounts/users.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "schedule/day_view.h"
#include "schedule/entry.h"
#include "schedule/view_common.h"
#include "storage/record.h"
#include "storage/serial.h"
#include "storage/text.h"

namespace corvane {
namespace {

constexpr const char* kFieldLabelColor = "#DBDCE3";
constexpr const char* kFieldValueColor = "#E7E8ED";
constexpr const char* kOkButton =
    "<INPUT TYPE=\"button\" NAME=\"button\" VALUE=\"  OK  \" onClick=\"submitButton()\">\n"
    "<INPUT TYPE=\"reset\" VALUE=\"キャンセル\" onClick=\"window.close()\">\n";
constexpr const char* kCloseButton = "<INPUT TYPE=\"button\" VALUE=\"  OK  \" onClick=\"window.close()\">\n";

std::string Font(std::string_view text) {
  return std::string("<FONT SIZE=\"2\" FACE=\"") + kJapaneseFont + "\">" + std::string(text) + "</FONT>";
}

// The parameters the four pages share, checked for their shape.
struct ListRequest {
  std::string page;  // the view to return to
  std::string date;  // may be empty
  std::string disp;  // normalised: "7", never "007"
};

// The date is kept only when it is a real date and is otherwise empty; a bad "page" gives the day
// view.
ListRequest ReadListRequest(const RequestContext& ctx, const Record& options) {
  ListRequest r;
  r.page = ReturnPage(ctx.query.Get("page"), "schedule/day");
  const std::string* date = ctx.query.Get("date");
  if (date && IsRealDateText(*date)) r.date = *date;
  const std::string* disp = ctx.query.Get("disp");
  if (!disp || !IsDispNumber(*disp)) disp = options.Get("Disp");
  // The number comes from the query, else from the options' "Disp", else "0", and is rewritten
  // through ParseNumber so "007" becomes "7".
  r.disp = disp && IsDispNumber(*disp) ? std::to_string(ParseNumber(*disp)) : "0";
  return r;
}

// The opening of a page's form: back to the view, in the main window.
std::string FormTag(const RequestContext& ctx, const ListRequest& r, std::string_view action) {
  // TARGET="main" makes the pop-up's submission reload the view in the main window; the hidden
  // field repeats the normalised number.
  return "<FORM ACTION=\"" + EscapeAttribute(ctx.scriptUrl) + "?html=" + BuildViewUrl(r.page, "", r.date, r.disp) +
         "&action=" + std::string(action) + "\" METHOD=\"POST\" TARGET=\"main\">\n" +
         "<INPUT TYPE=\"hidden\" NAME=\"disp\" VALUE=\"" + r.disp + "\">\n";
}

// The name and members of saved list `disp`; nullopt for list 0 and for a
// number that has no saved list.
struct SavedList {
  std::string name, members;
};
std::optional<SavedList> FindSavedList(const Record& options, const std::string& disp) {
  // List 0 is the working list and has no saved counterpart, so the delete and rename pages refuse
  // it.
  if (disp == "0") return std::nullopt;
  const std::string* members = options.Get("displist" + disp);
  // The lookup is made in the options record; a list without a "dispname" entry gets an empty
  // name.
  if (!members) return std::nullopt;
  return SavedList{options.GetOr("dispname" + disp), *members};
}

// --- the column chooser --------------------------------------------------

struct Folder {
  char letter;
  const char* name;
  const char* closedIcon;  // below the image URL
  const char* icon;        // of the items
  const char* prefix;      // of the member ids
};
// Users' ids go into a list bare, groups' with "g" and equipment's with "e"; closedIcon begins
// with '/', while the item icon is placed under "/schedule/".
constexpr Folder kFolders[] = {
    {'u', "ユーザ", "/i_folder_p.gif", "i_user.gif", ""},
    {'g', "グループ", "/schedule/i_folder_p.gif", "i_group.gif", "g"},
    {'e', "施設", "/i_folder_p.gif", "i_bldg.gif", "e"},
};

// Removes every occurrence of the letter, closing that folder.
std::string WithoutLetter(std::string_view open, char letter) {
  std::string out;
  for (char c : open)
    if (c != letter) out.push_back(c);
  return out;
}

std::vector<Record> FolderItems(const RequestContext& ctx, char letter) {
  // Any letter other than 'u' or 'g' reads the equipment directory.
  const std::string& dir = letter == 'u' ? ctx.userDir : letter == 'g' ? ctx.groupDir : ctx.equipDir;
  return LoadItems(RecordDir(dir), "furigana");
}

}  // namespace

// The same fallback as the day view: a missing or empty list means the user alone.
std::string WorkingList(const ScheduleStore& store, const std::string& user, std::string_view disp) {
  std::optional<Record> lists = store.ReadDisplayLists(user);
  const std::string* list = lists ? lists->Get("displist" + std::string(disp)) : nullptr;
  return list && !list->empty() ? *list : user;
}

std::string ListMemberNames(const ScheduleStore& store, std::string_view list) {
  std::string out;
  for (const std::string& member : SplitList(list)) {
    std::string name;
    if (IsMemberId(member)) {
      if (std::optional<Record> record = store.MemberRecord(member)) name = record->GetOr("name");
    }
    // Each member is shown in brackets; non-ids and unknown members give empty brackets, so the
    // count still matches the list.
    out += " [" + StoredText(name) + "] ";
  }
  return out;
}

// Keeps only known folder letters, once each, in folder order: "eux" gives "ue".
std::string OpenFolders(std::string_view open) {
  std::string out;
  for (const Folder& f : kFolders)
    if (open.find(f.letter) != std::string_view::npos) out.push_back(f.letter);
  return out;
}

void WriteViewSelectPage(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  const std::string* date = ctx.query.Get("date");
  const std::string* col = ctx.query.Get("col");
  const std::string* disp = ctx.query.Get("disp");
  // All three parameters must be well-formed; otherwise the page writes nothing.
  if (!date || !IsRealDateText(*date) || !col || !IsDispNumber(*col) || !disp || !IsDispNumber(*disp)) return;
  std::string page = ReturnPage(ctx.query.Get("page"), "schedule/day");
  std::string number = std::to_string(ParseNumber(*disp));
  int column = ParseNumber(*col);
  // The open letters are filtered first, so only known letters reach the links.
  std::string open = OpenFolders(ctx.query.GetOr("open"));
  std::string working = WorkingList(store, user, number);
  std::string cgi = EscapeAttribute(ctx.scriptUrl);
  std::string images = EscapeAttribute(ctx.imageUrl);
  // `self` reloads this chooser; a folder's link appends the open letters it would leave.
  std::string self = cgi + "?html=schedule/viewselect&page=" + page + "&date=" + *date + "&disp=" + number +
                     "&col=" + std::to_string(column) + "&open=";
  // `choose` loads the view with the new list; each item's link appends its list and the action.
  std::string choose = cgi + "?html=" + page + "&date=" + *date + "&disp=" + number + "&list=";

  std::string out = "<TABLE WIDTH=\"95%\" CELLPADDING=\"2\" CELLSPACING=\"1\" BORDER=\"0\">\n";
  for (const Folder& f : kFolders) {
    bool isOpen = open.find(f.letter) != std::string::npos;
    // Opening adds the letter and passes it through OpenFolders to keep the order; closing removes
    // it.
    std::string toggle = isOpen ? WithoutLetter(open, f.letter) : OpenFolders(open + f.letter);
    std::string icon = isOpen ? "/schedule/i_folder_m.gif" : f.closedIcon;
    out += std::string("<TR><TD COLSPAN=\"3\" BGCOLOR=\"") + kLabelColor + "\" NOWRAP><FONT SIZE=\"2\" COLOR=\"" +
           kLabelTextColor + "\"><A HREF=\"" + self + toggle + "\"><IMG SRC=\"" + images + icon +
           "\" WIDTH=\"32\" HEIGHT=\"14\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"\"><B>" + f.name +
           "</B></A></FONT></TD></TR>\n";
    if (!isOpen) continue;
    out += std::string("<TR><TD BGCOLOR=\"") + kLabelColor + "\" WIDTH=\"5%\">&nbsp;</TD><TD COLSPAN=\"2\" BGCOLOR=\"" +
           kFieldLabelColor + "\">" + Font("氏名") + "</TD></TR>\n";
    for (const Record& item : FolderItems(ctx, f.letter)) {
      std::string id = item.GetOr("id");
      // Items whose id is not decimal are skipped, so every offered member id has a sound shape.
      if (!IsDecimalId(id)) continue;
      // The chosen member replaces the entry at the clicked column of the working list, keeping
      // the other columns.
      std::string list = ListReplaceAt(working, column, f.prefix + id);
      // Only users get their furigana as the image's ALT text.
      std::string alt = f.letter == 'u' ? EscapeAttribute(StoredText(item.GetOr("furigana"))) : "";
      out += std::string("<TR><TD BGCOLOR=\"") + kLabelColor + "\">&nbsp;</TD><TD COLSPAN=\"2\" BGCOLOR=\"" +
             kFieldValueColor + "\"><FONT SIZE=\"2\"><A HREF=\"javascript:winopen('" + choose + ViewLinkValue(list) +
             "&action=schedule_change')\"><IMG SRC=\"" + images + "/schedule/" + f.icon +
             "\" BORDER=\"0\" ALIGN=\"ABSMIDDLE\" ALT=\"" + alt + "\">" + StoredText(item.GetOr("name")) +
             "</A></FONT></TD></TR>\n";
    }
  }
  out += "</TABLE>\n";
  ctx.out.Write(out);
}

void WriteViewSavePage(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  Record options = store.ReadOptions(user).value_or(Record());
  ListRequest r = ReadListRequest(ctx, options);
  std::string field = "<INPUT TYPE=\"text\" NAME=\"dispname\" SIZE=\"30\"";
  // The name field is prefilled only when the number names a saved list, so saving over it keeps
  // its name unless it is changed.
  if (std::optional<SavedList> saved = FindSavedList(options, r.disp)) {
    field += " value=\"" + EscapeAttribute(StoredText(saved->name)) + "\"";
  }
  field += ">";
  ctx.out.Write(FormTag(ctx, r, "schedule_viewsave"));
  PopupTable table(ctx);
  table.Open("以下の内容で表示設定を保存します");
  table.Row("氏名", field);
  // The members shown are those of the current working list for this number, the ones saving will
  // store.
  table.Row("表示", ListMemberNames(store, WorkingList(store, user, r.disp)));
  table.Close(kOkButton);
  ctx.out.Write("</FORM>\n");
}

void WriteViewDeletePage(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  Record options = store.ReadOptions(user).value_or(Record());
  ListRequest r = ReadListRequest(ctx, options);
  PopupTable table(ctx);
  std::optional<SavedList> saved = FindSavedList(options, r.disp);
  // Without a saved list, list 0 included, only a message and a close button are shown, with no
  // form to submit.
  if (!saved) {
    table.Open("表示設定を削除できません。");
    table.Close(kCloseButton);
    return;
  }
  ctx.out.Write(FormTag(ctx, r, "schedule_deletedisp"));
  table.Open("表示設定を削除してよろしいですか？");
  table.Row("氏名", StoredText(saved->name));
  table.Row("表示", ListMemberNames(store, saved->members));
  table.Close(kOkButton);
  ctx.out.Write("</FORM>\n");
}

void WriteViewModifyPage(RequestContext& ctx, const std::string& user) {
  ScheduleStore store(ctx);
  Record options = store.ReadOptions(user).value_or(Record());
  ListRequest r = ReadListRequest(ctx, options);
  PopupTable table(ctx);
  std::optional<SavedList> saved = FindSavedList(options, r.disp);
  // As on the delete page, an unsaved number gets a message and no form.
  if (!saved) {
    table.Open("表示設定を変更できません。");
    table.Close(kCloseButton);
    return;
  }
  ctx.out.Write(FormTag(ctx, r, "schedule_modifydisp"));
  table.Open("新しい表示設定名を入力してください");
  table.Row("元の名前", StoredText(saved->name));
  table.Row("新しい名前", "<INPUT TYPE=\"text\" NAME=\"dispname\" SIZE=\"30\">");
  table.Row("表示", ListMemberNames(store, saved->members));
  table.Close(kOkButton);
  ctx.out.Write("</FORM>\n");
}

}  // namespace corvane
