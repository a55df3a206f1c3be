// The folder tree of the main mail window and the pop-up dialogs that
// create, delete, rename and move folders.
#include <string>

#include "mail/pages.h"
#include "pages/fragments.h"
#include "pages/html.h"
#include "storage/record.h"

namespace corvane {
namespace {

// Written when the folder tree cannot be loaded or the requested folder is not in it.
constexpr const char* kReadError = "読み込み時にエラーが生じました。";

std::string Num(int n) { return std::to_string(n); }

// Ids below kFirstUserFolder are the built-in folders; the delete, rename and move dialogs refuse
// them with an error box.
bool IsFixedFolder(int folder) { return folder < kFirstUserFolder; }

// The expand/collapse icon of a folder in the main tree.
std::string ToggleLink(MailPage& page, int folder, bool expanded) {
  // The action names the change wanted: mail_close for an expanded folder, mail_open for a
  // collapsed one. The folder id goes along, and page.date keeps the browser from showing a cached
  // tree.
  std::string url = page.Url(std::string("html=mail/index&action=") + (expanded ? "mail_close" : "mail_open") +
                             "&id=" + page.user + "&folder=" + Num(folder) + "&date=" + page.date);
  return "<A HREF=\"" + EscapeAttribute(url) + "\">" +
         ImageTag(page, expanded ? "mail/i_folder_m.gif" : "mail/i_folder_p.gif") + "</A>";
}

// The name is user-entered, so it is escaped with EnteredText, not MailText.
std::string ListLink(MailPage& page, int folder, std::string_view name) {
  std::string url = page.Url("html=mail/mail_list&id=" + page.user + "&folder=" + Num(folder) + "&date=" + page.date);
  return "<A HREF=\"" + EscapeAttribute(url) + "\">" + EnteredText(name) + "</A>";
}

// A folder is expanded when its id appears in `open`. The count is the number of message ids
// stored in it. The outbox group row gets a toggle but no list link or count. The unsent and sent
// rows get a fixed icon and a list link but no toggle. Every other folder gets toggle, link and
// count.
void TreeRows(MailPage& page, const TreeNode* node, int depth, const std::vector<std::string>& open) {
  int id = node->id;
  bool expanded = ListIndex(open, Num(id)) >= 0;
  std::string name = FolderName(node);
  std::string count = "(" + Num(static_cast<int>(FolderMessageIds(page.box, id).size())) + ")";
  FolderRowStart(page, depth);
  if (id == kOutboxGroupFolder) {
    page.Write(ToggleLink(page, id, expanded) + " " + EnteredText(name));
  } else if (id == kUnsentFolder || id == kSentFolder) {
    page.Write(ImageTag(page, id == kUnsentFolder ? "mail/i_mail_c.gif" : "mail/i_mail_s.gif") + " " +
               ListLink(page, id, name) + " " + count);
  } else {
    page.Write(ToggleLink(page, id, expanded) + " " + ListLink(page, id, name) + " " + count);
  }
  FolderRowEnd(page);
  // A collapsed folder hides its whole subtree. Since the unsent and sent rows have no toggle,
  // their children show only if their ids are already in the open list.
  if (!expanded) return;
  for (const auto& child : node->children) TreeRows(page, child.get(), depth + 1, open);
}

// A picker of the folder dialogs: each name leads to `next` with the folder.
void DialogPicker(MailPage& page, std::string_view next) {
  FolderTree tree;
  if (!LoadMailTree(page.box, tree)) {
    page.Write(kReadError);
    return;
  }
  // The base ends in "&folder=", so each picker link just appends its folder id.
  std::string base = page.Url("html=" + std::string(next) + "&id=" + page.user + "&folder=");
  FolderPicker(page, tree, [&](int folder) { return "<a href=\"" + EscapeAttribute(base + Num(folder)) + "\">"; });
}

// Loads the tree and finds the folder named by `field` of the query.
// Nothing is written when the field is missing; the read error when the
// tree cannot be read or has no such folder.
const TreeNode* QueryFolder(MailPage& page, FolderTree& tree, std::string_view field) {
  // An absent field writes nothing and leaves the tree unloaded. A present field that is not a
  // mail number, or names no folder, writes kReadError. The returned node points into the caller's
  // `tree`, which must outlive it.
  const std::string* text = page.ctx.query.Get(field);
  if (!text) return nullptr;
  std::optional<int> folder = FolderNumber(text);
  const TreeNode* node = nullptr;
  if (!LoadMailTree(page.box, tree) || !folder || !(node = tree.FindNode(*folder))) page.Write(kReadError);
  return node;
}

// Both name and value are attribute-escaped.
std::string Hidden(std::string_view name, std::string_view value) {
  return "<INPUT TYPE=\"hidden\" NAME=\"" + EscapeAttribute(name) + "\" VALUE=\"" + EscapeAttribute(value) + "\">\n";
}

// The form targets the "main" frame, so the result of the action replaces the main window rather
// than the pop-up that holds the form.
std::string FormOpen(MailPage& page, std::string_view action) {
  return "<FORM METHOD=\"POST\" ACTION=\"" +
         EscapeAttribute(page.Url("html=mail/index&action=" + std::string(action) + "&id=" + page.user +
                                  "&date=" + page.date)) +
         "\" TARGET=\"main\">\n";
}

// OK is a plain button that calls the page's submitButton() script rather than a submit input.
// Cancel steps back in the pop-up's history.
std::string Buttons(std::string_view ok) {
  return std::string("<TR><TD COLSPAN=\"2\" ALIGN=\"CENTER\" BGCOLOR=\"#D5E0FF\">") +
         "<INPUT TYPE=\"button\" VALUE=\"" + std::string(ok) +
         "\" onClick=\"submitButton()\" STYLE=\"font-family:Arial,Helvetica\"> "
         "<INPUT TYPE=\"button\" VALUE=\"キャンセル\" onClick=\"history.back()\" "
         "STYLE=\"font-family:Arial,Helvetica\"></TD></TR>\n";
}

std::string TextField(std::string_view name) {
  return "<INPUT TYPE=\"text\" NAME=\"" + std::string(name) + "\" SIZE=\"30\" MAXLENGTH=\"100\">";
}

}  // namespace

// The tag writes, in order: the band of dialog links and help; the link band, which stops early
// with only the account advice when the account is incomplete; the new-mail row; then the folder
// tree. Every early return closes the table it opened.
void MailTreeTag(MailPage& page) {
  std::string font = FontOpen();
  page.Write("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"3\">\n");
  page.Write("<TR><TD BGCOLOR=\"#ACC1FF\" NOWRAP>" + font);
  // Each label and next-tag pair becomes a winopen pop-up link; JsLink quotes the URL for the
  // script string and for the attribute.
  const char* dialogs[][2] = {{"フォルダ作成", "mail/newfolder"},
                              {"フォルダ削除", "mail/deletefolder"},
                              {"フォルダ名称変更", "mail/renamefolder"},
                              {"フォルダ移動", "mail/movefolder"}};
  for (const auto& [label, next] : dialogs) {
    page.Write("<A HREF=\"" + JsLink("winopen", page.Url(std::string("html=") + next)) + "\">" + label + "</A>&nbsp;\n");
  }
  page.Write("</FONT></TD><TD BGCOLOR=\"#ACC1FF\" ALIGN=\"RIGHT\">" + font);
  HelpLink(page.ctx, "email");
  page.Write("</FONT></TD></TR>\n");

  page.Write("<TR><TD COLSPAN=\"2\" BGCOLOR=\"#D5E0FF\">" + font);
  if (!page.settings.accountComplete) {
    // The settings are the only way in, so the advice itself opens them.
    page.Write("<A HREF=\"javascript:subWin3();\">Corvane メールを利用するためには、"
               "まずアカウントの設定をおこなってください。</A></FONT></TD></TR>\n</TABLE>\n");
    return;
  }
  page.Write("<A HREF=\"javascript:subWin1();\">新規メール作成</A>&nbsp;\n");
  // This one link carries a URL and so goes through JsLink; the other links are fixed script calls
  // with no arguments.
  page.Write("<A HREF=\"" + JsLink("subWin5", page.Url("html=mail/mail_move")) + "\">メール移動</A>&nbsp;\n");
  page.Write("<A HREF=\"javascript:subWin2();\">アドレス帳</A>&nbsp;\n");
  page.Write("<A HREF=\"javascript:subWin3();\">アカウント設定</A>\n");
  page.Write("</FONT></TD></TR>\n");

  page.Write("<TR><TD COLSPAN=\"2\" BGCOLOR=\"#E7E8ED\">");
  // The fragment may write nothing when the server cannot be asked; the row still ends with the
  // new-mail link.
  MailCountFragment(page);
  page.Write("&nbsp;" + font + "<A HREF=\"javascript:subWin1();\">" + ImageTag(page, "mail/i_mail_c.gif") +
             "新規メール作成</A></FONT></TD></TR>\n</TABLE>\n");

  FolderTree tree;
  if (!LoadMailTree(page.box, tree)) {
    page.Write("メールが登録されていないか、読み込み時にエラーが生じました。\n");
    return;
  }
  // The open folders come from the "mailopennode" value of the mail option record. Without the
  // record the list is empty, so only the two top rows appear.
  std::optional<Record> option = ReadMailOption(page.box);
  std::vector<std::string> open = SplitList(option ? option->GetOr("mailopennode") : std::string());
  page.Write("<TABLE WIDTH=\"100%\" BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"2\">\n");
  for (int top : {kInboxFolder, kOutboxGroupFolder}) {
    const TreeNode* node = tree.FindNode(top);
    if (node) TreeRows(page, node, 1, open);
  }
  page.Write("</TABLE>\n");
}

// Each entry tag shows the same picker; only the tag a chosen folder leads to differs.
void NewFolderEntryTag(MailPage& page) { DialogPicker(page, "mail/newfolder_regist"); }
void DeleteFolderEntryTag(MailPage& page) { DialogPicker(page, "mail/deletefolder_confirm"); }
void RenameFolderEntryTag(MailPage& page) { DialogPicker(page, "mail/renamefolder_execute"); }
void MoveFolderEntryTag(MailPage& page) { DialogPicker(page, "mail/movefolder_destination"); }
void MoveEntryTag(MailPage& page) { DialogPicker(page, "mail/mail_move_select"); }

// There is no fixed-folder check here, so a new folder may be created under a built-in one such as
// the inbox. The form posts the parent id and the typed name to mail_foldercreate.
void NewFolderRegistTag(MailPage& page) {
  FolderTree tree;
  const TreeNode* parent = QueryFolder(page, tree, "folder");
  if (!parent) return;
  page.Write(FormOpen(page, "mail_foldercreate") + Hidden("folder", Num(parent->id)));
  page.Write("<TABLE WIDTH=\"95%\" BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"3\">\n");
  LabelValueRow(page.ctx, "フォルダ作成先", EnteredText(FolderName(parent)));
  LabelValueRow(page.ctx, "フォルダ名", TextField("name"));
  page.Write(Buttons("OK") + "</TABLE>\n</FORM>\n");
}

// A built-in folder is refused before any form is written. The confirmation names the folder and
// posts its id with the user to mail_deletefolder.
void DeleteFolderConfirmTag(MailPage& page) {
  FolderTree tree;
  const TreeNode* node = QueryFolder(page, tree, "folder");
  if (!node) return;
  if (IsFixedFolder(node->id)) {
    MailErrorBox(page, "そのフォルダは削除できません。");
    return;
  }
  page.Write("<CENTER>\n<TABLE WIDTH=\"350\" BORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"5\">\n");
  page.Write("<TR><TD BGCOLOR=\"#4266D3\"><FONT SIZE=\"2\" COLOR=\"#ffffff\"><B>■ フォルダ削除の確認</B></FONT></TD></TR>\n");
  page.Write("<TR><TD BGCOLOR=\"#D5E0FF\">" + FontOpen() + "\"" + EnteredText(FolderName(node)) +
             "\" を削除しますか？</FONT></TD></TR>\n");
  page.Write("<TR><TD BGCOLOR=\"#D5E0FF\" ALIGN=\"CENTER\">" + FormOpen(page, "mail_deletefolder") +
             Hidden("id", page.user) + Hidden("folder", Num(node->id)));
  page.Write(
      "<INPUT TYPE=\"button\" NAME=\"yes\" VALUE=\"はい\" onClick=\"submitButton()\" STYLE=\"font-family:Arial,Helvetica\"> "
      "<INPUT TYPE=\"button\" NAME=\"no\" VALUE=\"キャンセル\" onClick=\"history.back()\" "
      "STYLE=\"font-family:Arial,Helvetica\">\n</FORM></TD></TR>\n</TABLE>\n</CENTER>\n");
}

// The rename form is only offered for user folders. It shows the current name beside an empty
// field for the new one.
void RenameFolderExecuteTag(MailPage& page) {
  FolderTree tree;
  const TreeNode* node = QueryFolder(page, tree, "folder");
  if (!node) return;
  if (IsFixedFolder(node->id)) {
    MailErrorBox(page, "このフォルダ名は変更できません。");
    return;
  }
  page.Write(FontOpen() + "新しい名前を入力してください：</FONT>\n");
  page.Write(FormOpen(page, "mail_renamefolder") + Hidden("id", page.user) + Hidden("folder", Num(node->id)));
  page.Write("<TABLE WIDTH=\"95%\" BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"3\">\n");
  LabelValueRow(page.ctx, "元のフォルダ名", EnteredText(FolderName(node)));
  LabelValueRow(page.ctx, "新しいフォルダ名", TextField("name"));
  page.Write(Buttons("OK") + "</TABLE>\n</FORM>\n");
}

// The folder being moved travels as folder0 in every picker link, and the picker supplies the
// destination as folder. The picker also lists the moving folder and its descendants;
// MoveFolderConfirmTag turns those down.
void MoveFolderDestinationTag(MailPage& page) {
  FolderTree tree;
  const TreeNode* node = QueryFolder(page, tree, "folder");
  if (!node) return;
  if (IsFixedFolder(node->id)) {
    MailErrorBox(page, "そのフォルダは移動できません。");
    return;
  }
  page.Write(FontOpen() + "選択したフォルダ: " + EnteredText(FolderPath(tree, node->id)) + "<BR>\n" +
             "移動先のフォルダを選んでください：</FONT>\n");
  std::string base =
      page.Url("html=mail/movefolder_confirm&folder0=" + Num(node->id) + "&id=" + page.user + "&folder=");
  FolderPicker(page, tree, [&](int folder) { return "<a href=\"" + EscapeAttribute(base + Num(folder)) + "\">"; });
}

// folder0 is resolved through QueryFolder, which also loads the tree, and the destination is
// looked up in that same tree. An absent destination writes nothing; a present but invalid one
// writes the read error. The fixed-folder check comes only after both are known.
void MoveFolderConfirmTag(MailPage& page) {
  FolderTree tree;
  const TreeNode* moving = QueryFolder(page, tree, "folder0");
  if (!moving) return;
  std::optional<int> destination = FolderNumber(page.ctx.query.Get("folder"));
  if (!destination || !tree.FindNode(*destination)) {
    if (page.ctx.query.Has("folder")) page.Write(kReadError);
    return;
  }
  if (IsFixedFolder(moving->id)) {
    MailErrorBox(page, "そのフォルダは移動できません。");
    return;
  }
  std::string font = FontOpen();
  // Moving a folder into itself or into one of its own descendants is refused. For example, moving
  // folder 12 to folder 15, whose parent is 12, gives true here.
  if (IsWithin(tree, *destination, moving->id)) {
    page.Write(font + "移動するフォルダが移動先のフォルダに存在しています。</FONT><BR>\n"
                      "<FORM><INPUT TYPE=\"button\" VALUE=\"戻る\" onClick=\"history.back()\" "
                      "STYLE=\"font-family:Arial,Helvetica\"></FORM>\n");
    return;
  }
  page.Write(font + "フォルダを移動してもよろしいですか?</FONT>\n");
  // The destination goes to the action as folder1, while folder0 keeps the folder being moved.
  page.Write(FormOpen(page, "mail_movefolder") + Hidden("folder0", Num(moving->id)) +
             Hidden("folder1", Num(*destination)) + Hidden("id", page.user));
  page.Write("<TABLE WIDTH=\"95%\" BORDER=\"0\" CELLSPACING=\"1\" CELLPADDING=\"3\">\n");
  LabelValueRow(page.ctx, "移動するフォルダ", EnteredText(FolderPath(tree, moving->id)));
  LabelValueRow(page.ctx, "移動先のフォルダ", EnteredText(FolderPath(tree, *destination)));
  page.Write(Buttons("OK") + "</TABLE>\n</FORM>\n");
}

// Writes the folder's path, or nothing when the id is invalid, the tree fails to load or the
// folder does not exist (FolderPath is then empty).
void FolderNameTag(MailPage& page) {
  FolderTree tree;
  std::optional<int> folder = FolderNumber(page.ctx.query.Get("folder"));
  if (!folder || !LoadMailTree(page.box, tree)) return;
  page.Write(EnteredText(FolderPath(tree, *folder)));
}

}  // namespace corvane
