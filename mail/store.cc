/*
 * Reads and writes one user's mail store through a MailBox, whose directory is the root of every
 * path built here: named records go through its RecordDir, and the folder tree and attachment
 * staging use plain files. Outside ids pass IsMailNumber before they become file names. Messages
 * live in their own records, and folders only list their ids in `mailno`, so filing a message
 * rewrites an index record, not the message. Staged attachments exist both as temp<k>.dat files
 * and in the `attachid` list of "attach", and StageAttachment writes the file before listing it.
 */
#include "mail/store.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "mail/mail.h"
#include "mail/settings.h"
#include "storage/serial.h"
#include "storage/text.h"

namespace corvane {
namespace {

constexpr std::string_view kOptionRecord = "option";
constexpr std::string_view kUidRecord = "mailuid";
constexpr std::string_view kQuickListRecord = "addresslist";
constexpr std::string_view kAttachRecord = "attach";

std::unique_ptr<TreeNode> Folder(int id, std::string_view name) {
  auto node = std::make_unique<TreeNode>();
  node->id = id;
  node->fields.Set("name", name);
  return node;
}

// A line of a staging file header must stay one line.
std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n' && c != '\0') out.push_back(c);
  return out;
}

// The loop is needed because write may accept fewer bytes than asked. A zero or negative return is
// reported as failure.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Staging files are plain, but they are still replaced by rename so that a
// write window composing at the same moment never reads half a file.
bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  // The process id keeps two processes from sharing one temporary file, and rename then swaps the
  // finished file in whole.
  std::string temp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes);
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

std::string JoinIds(const std::vector<std::string>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out.push_back(',');
    out += ids[i];
  }
  return out;
}

// Parses the header lines of a staging file ("name,", "size,", "type,").
StagedAttachment ParseStagedHeader(int number, std::string_view header) {
  StagedAttachment a;
  a.number = number;
  // Lines with other prefixes are ignored. The substr limits cap a name at 512 bytes and a type at
  // 100, and the size reads only leading digits.
  for (const std::string& line : SplitList(header, '\n')) {
    std::string_view l(line);
    if (l.substr(0, 5) == "name,") {
      a.name = std::string(l.substr(5, 512));
    } else if (l.substr(0, 5) == "size,") {
      a.size = LeadingNumber(l.substr(5, 50));
    } else if (l.substr(0, 5) == "type,") {
      a.type = std::string(l.substr(5, 100));
    }
  }
  return a;
}

}  // namespace

std::string MailBox::StagingPath(int number) const {
  return dir + "temp" + std::to_string(number) + ".dat";
}

bool IsMailNumber(std::string_view text) {
  // The length limit keeps every accepted value within 9999.
  if (text.empty() || text.size() > 4) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<MailBox> UserMailBox(const RequestContext& ctx, std::string_view userId) {
  if (!IsMailNumber(userId)) return std::nullopt;
  // The id is checked first, so it holds only digits and cannot add path separators.
  return MailBox{ctx.mailDir + std::string(userId) + "/"};
}

// --- Folder tree -----------------------------------------------------------

FolderTree DefaultMailTree() {
  auto root = Folder(kRootFolder, "メール");
  AddChild(root.get(), Folder(kInboxFolder, "受信フォルダ"));
  auto outbox = Folder(kOutboxGroupFolder, "未送信/送信フォルダ");
  AddChild(outbox.get(), Folder(kUnsentFolder, "未送信メール"));
  AddChild(outbox.get(), Folder(kSentFolder, "送信済メール"));
  AddChild(root.get(), std::move(outbox));
  FolderTree tree;
  tree.SetRoot(std::move(root));
  return tree;
}

bool LoadMailTree(const MailBox& box, FolderTree& tree) {
  // A tree that loads but has no root counts as damaged.
  return tree.LoadTree(box.TreePath()) && tree.root() != nullptr;
}

bool SaveMailTree(const MailBox& box, const FolderTree& tree) {
  return tree.SaveTree(box.TreePath());
}

int FreeFolderId(const FolderTree& tree) {
  int id = 1;
  while (tree.FindNode(id)) ++id;
  return id;
}

// --- Mail option record ----------------------------------------------------

std::optional<Record> ReadMailOption(const MailBox& box) {
  return box.records().ReadRecord(kOptionRecord);
}

bool WriteMailOption(const MailBox& box, Record& option) {
  return box.records().WriteRecord(kOptionRecord, option);
}

// --- Messages and folder indexes -------------------------------------------

std::string FolderIndexName(int folder) { return "node" + std::to_string(folder); }

Record ReadFolderIndex(const MailBox& box, int folder) {
  // A missing index becomes an empty record, so a caller can set `mailno` and write it back to
  // create the index.
  return box.records().ReadRecord(FolderIndexName(folder)).value_or(Record());
}

std::vector<std::string> FolderMessageIds(const MailBox& box, int folder) {
  return SplitList(ReadFolderIndex(box, folder).GetOr("mailno"));
}

bool WriteFolderIndex(const MailBox& box, int folder, Record& index,
                      const std::vector<std::string>& ids) {
  // Removing the field leaves the index in the same shape as one that never held messages.
  if (ids.empty()) {
    index.Remove("mailno");
  } else {
    index.Set("mailno", JoinIds(ids));
  }
  return box.records().WriteRecord(FolderIndexName(folder), index);
}

std::optional<std::string> StoreMessage(const MailBox& box, std::string_view text) {
  Record message;
  // `opened` goes first: folder lists read only the head of each record.
  message.Set("opened", "no");
  message.Set("mail", text);
  return CreateItem(box.records(), message);
}

bool AddToFolder(const MailBox& box, int folder, const std::vector<std::string>& ids) {
  Record index = ReadFolderIndex(box, folder);
  std::vector<std::string> listed = SplitList(index.GetOr("mailno"));
  listed.insert(listed.end(), ids.begin(), ids.end());
  return WriteFolderIndex(box, folder, index, listed);
}

void RemoveMessages(const MailBox& box, const std::vector<std::string>& ids) {
  RecordDir dir = box.records();
  for (const std::string& id : ids) {
    if (!IsMailNumber(id)) continue;
    // Without a readable serial.def the record must still go, or its id
    // would stay taken by a message nobody can see.
    if (RemoveItem(dir, id) != 1) dir.DeleteRecordFile(id);
  }
}

std::optional<Record> ReadMessageRecord(const MailBox& box, std::string_view id) {
  if (!IsMailNumber(id)) return std::nullopt;
  return box.records().ReadRecord(id);
}

bool MarkOpened(const MailBox& box, std::string_view id, Record& message) {
  if (!IsMailNumber(id) || !message.Has("mail")) return false;
  const std::string* opened = message.Get("opened");
  // A value beginning with "no" counts as unopened. Any other present value means the message is
  // already marked, so nothing is written.
  if (opened && opened->compare(0, 2, "no") != 0) return false;
  if (opened) {
    message.Set("opened", "yes");
  } else {
    // Rebuilt so that `opened` stands in front of `mail`.
    Record rebuilt;
    rebuilt.Set("opened", "yes");
    // Every field is copied after the new `opened`, keeping its order, so `mail` follows it.
    for (size_t i = 0; i < message.Count(); ++i) rebuilt.Set(message.NameAt(i), message.ValueAt(i));
    message = std::move(rebuilt);
  }
  return box.records().WriteRecord(id, message);
}

std::optional<std::string> ReadMessageHead(const MailBox& box, std::string_view id, int pieces) {
  if (!IsMailNumber(id)) return std::nullopt;
  return box.records().ReadRecordText(id, pieces);
}

// --- POP3 bookkeeping ------------------------------------------------------

std::optional<Record> ReadUidRecord(const MailBox& box) {
  return box.records().ReadRecord(kUidRecord);
}

bool WriteUidRecord(const MailBox& box, Record& uids) {
  return box.records().WriteRecord(kUidRecord, uids);
}

std::string UidFieldName(std::string_view uniqueId) {
  std::string name(uniqueId);
  std::replace(name.begin(), name.end(), ',', ' ');
  return name;
}

// --- Quick list ------------------------------------------------------------

std::optional<Record> ReadQuickList(const MailBox& box) {
  return box.records().ReadRecord(kQuickListRecord);
}

bool WriteQuickList(const MailBox& box, Record& list) {
  return box.records().WriteRecord(kQuickListRecord, list);
}

std::vector<QuickEntry> QuickEntries(const Record& list) {
  std::vector<QuickEntry> entries;
  for (size_t i = 0; i < list.Count(); ++i) {
    if (list.NameAt(i) == "id") continue;
    const std::string& value = list.ValueAt(i);
    size_t lf = value.find('\n');
    // A value is "name\naddress". One without a newline is skipped, and everything after the first
    // newline becomes the address.
    if (lf == std::string::npos) continue;
    entries.push_back({list.NameAt(i), value.substr(0, lf), value.substr(lf + 1)});
  }
  return entries;
}

// --- Pending attachments ---------------------------------------------------

std::vector<int> PendingAttachmentNumbers(const MailBox& box) {
  std::vector<int> numbers;
  std::optional<Record> attach = box.records().ReadRecord(kAttachRecord);
  if (!attach) return numbers;
  for (const std::string& k : SplitList(attach->GetOr("attachid"))) {
    if (!IsMailNumber(k)) continue;
    // IsMailNumber limits k to four digits, so stoi cannot throw here.
    int n = std::stoi(k);
    // Repeats and numbers above kMaxAttachmentNumber are dropped, so entries 3, 3 and 200 yield
    // {3}.
    if (n <= kMaxAttachmentNumber && std::find(numbers.begin(), numbers.end(), n) == numbers.end())
      numbers.push_back(n);
  }
  return numbers;
}

std::optional<StagedAttachment> ReadStagedFile(const MailBox& box, int number,
                                               std::string* bytes) {
  if (number < 0 || number > kMaxAttachmentNumber) return std::nullopt;
  int fd = ::open(box.StagingPath(number).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buf[16384];
  // The header alone is small; the bytes are read only when asked for.
  size_t want = bytes ? SIZE_MAX : 1000;
  while (data.size() < want) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  size_t end = data.find("\n\n");
  // The header ends at the first blank line. A file with no blank line within its first 1000 bytes
  // is rejected.
  if (end == std::string::npos || end >= 1000) return std::nullopt;
  // end + 1 keeps the newline of the last header line, and the body starts after both newlines, at
  // end + 2.
  StagedAttachment a = ParseStagedHeader(number, std::string_view(data).substr(0, end + 1));
  if (bytes) {
    // The body is cut to the header's size, never to a negative length. A file shorter than its
    // header says gives fewer bytes.
    std::string_view rest = std::string_view(data).substr(end + 2);
    *bytes = std::string(rest.substr(0, static_cast<size_t>(std::max(0L, a.size))));
  }
  return a;
}

std::optional<StagedAttachment> ReadStagedHeader(const MailBox& box, int number) {
  return ReadStagedFile(box, number, nullptr);
}

bool StageAttachment(const MailBox& box, const UploadedFile& file, std::string* message) {
  std::vector<int> numbers = PendingAttachmentNumbers(box);
  // Picks the lowest number not listed: with {0,1,3} listed, the loop stops at 2.
  int number = 0;
  while (number <= kMaxAttachmentNumber &&
         std::find(numbers.begin(), numbers.end(), number) != numbers.end())
    ++number;
  if (number > kMaxAttachmentNumber) {
    // Taking a number in use would silently replace an attachment.
    *message = "これ以上ファイルを添付できません。";
    return false;
  }
  // OneLine strips line breaks from the name and type so they cannot end the header early or add
  // header lines.
  std::string content = "name," + OneLine(file.fileName) + "\n";
  content += "size," + std::to_string(file.data.size()) + "\n";
  content += "type," + OneLine(file.contentType) + "\n\n";
  content += file.data;
  // The file is written before it is listed, so a failure here leaves the list unchanged.
  if (!WriteFileAtomically(box.StagingPath(number), content)) {
    *message = "添付ファイルを保存できませんでした。";
    return false;
  }
  Record attach = box.records().ReadRecord(kAttachRecord).value_or(Record());
  attach.Set("attachid", ListAdd(attach.GetOr("attachid"), std::to_string(number)));
  // If listing fails, the file just written is removed so no unlisted staging file stays behind.
  if (!box.records().WriteRecord(kAttachRecord, attach)) {
    ::unlink(box.StagingPath(number).c_str());
    *message = "添付ファイルを保存できませんでした。";
    return false;
  }
  return true;
}

void DropAttachments(const MailBox& box, const std::vector<int>& numbers) {
  RecordDir dir = box.records();
  std::optional<Record> attach = dir.ReadRecord(kAttachRecord);
  if (!attach || !attach->Has("attachid")) return;
  std::string list = attach->GetOr("attachid");
  for (int n : numbers) {
    if (n < 0 || n > kMaxAttachmentNumber) continue;
    ::unlink(box.StagingPath(n).c_str());
    list = ListRemove(list, std::to_string(n));
  }
  // Deleting the record once the list is empty leaves the store as if nothing had been staged.
  if (list.empty()) {
    dir.DeleteRecordFile(kAttachRecord);
  } else {
    attach->Set("attachid", list);
    dir.WriteRecord(kAttachRecord, *attach);
  }
}

void DropAllAttachments(const MailBox& box) {
  // Files are removed only for listed numbers; a staging file missing from the list stays.
  for (int n : PendingAttachmentNumbers(box)) ::unlink(box.StagingPath(n).c_str());
  box.records().DeleteRecordFile(kAttachRecord);
}

// --- The mail directory of a user ------------------------------------------

bool InitMailDirectory(const RequestContext& ctx, std::string_view userId) {
  std::optional<MailBox> box = UserMailBox(ctx, userId);
  if (!box) return false;
  // UserMailBox always ends dir in '/', which is stripped here for stat, mkdir and
  // RemoveDirectoryTree.
  std::string path = box->dir.substr(0, box->dir.size() - 1);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    // Only a new user gets here. Whatever a former user of the same id left
    // behind (a removal that failed) must not become the new user's mail.
    RemoveDirectoryTree(path);
  }
  // EEXIST is tolerated, so a directory that could not be removed still gets a fresh tree and
  // option record.
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return false;
  if (!SaveMailTree(*box, DefaultMailTree())) return false;
  Record option;
  // An empty option record is written so ReadMailOption finds one and LoadMailSettings returns the
  // defaults.
  return WriteMailOption(*box, option);
}

void RemoveMailDirectory(const RequestContext& ctx, std::string_view userId) {
  std::optional<MailBox> box = UserMailBox(ctx, userId);
  if (!box) return;
  RemoveDirectoryTree(box->dir.substr(0, box->dir.size() - 1));
}

}  // namespace corvane
