// The mail store of one user: a directory below the mail data directory with
// the folder tree (mailtree.dat), the mail option record ("option"), one
// record per message (named by its id, listed in serial.def), one index
// record per folder ("node<k>", field `mailno`), the POP3 uid record
// ("mailuid"), the quick list ("addresslist") and the attachments waiting to
// be sent (record "attach" and the plain files temp<k>.dat).
#ifndef CORVANE_MAIL_STORE_H_
#define CORVANE_MAIL_STORE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cgi/request_context.h"
#include "storage/name_value_list.h"
#include "storage/record.h"
#include "storage/tree.h"

namespace corvane {

// The fixed folders every tree starts with; user folders get ids from 5 on.
constexpr int kRootFolder = 0;
constexpr int kInboxFolder = 1;
constexpr int kOutboxGroupFolder = 2;
constexpr int kUnsentFolder = 3;
constexpr int kSentFolder = 4;
constexpr int kFirstUserFolder = 5;

// Attachment numbers run from 0 to this.
constexpr int kMaxAttachmentNumber = 100;

// One user's mail directory. Every path below is built from `dir`.
struct MailBox {
  std::string dir;  // "<mail data directory><user id>/"

  RecordDir records() const { return RecordDir(dir); }
  std::string TreePath() const { return dir + "mailtree.dat"; }
  std::string StagingPath(int number) const;  // "<dir>temp<k>.dat"
};

// The mail box of a user; nullopt when the id is not a decimal id (ids from
// a request never become paths unchecked).
std::optional<MailBox> UserMailBox(const RequestContext& ctx, std::string_view userId);

// True for the only forms message ids, folder ids and attachment numbers
// take: 1 to 4 decimal digits. Checked before any of them becomes part of a
// file name.
bool IsMailNumber(std::string_view text);

// --- Folder tree -----------------------------------------------------------

// The tree of a new mail box: 0 "メール" with 1 "受信フォルダ" and
// 2 "未送信/送信フォルダ", and under 2 the folders 3 "未送信メール" and
// 4 "送信済メール".
FolderTree DefaultMailTree();
// False when the tree file cannot be read or is damaged.
bool LoadMailTree(const MailBox& box, FolderTree& tree);
bool SaveMailTree(const MailBox& box, const FolderTree& tree);
// The smallest id from 1 up that no node of the tree carries.
int FreeFolderId(const FolderTree& tree);

// --- Mail option record ----------------------------------------------------

// The record "option"; nullopt when missing.
std::optional<Record> ReadMailOption(const MailBox& box);
bool WriteMailOption(const MailBox& box, Record& option);

// --- Messages and folder indexes -------------------------------------------

// "node<k>"
std::string FolderIndexName(int folder);
// The ids listed in `mailno` of the folder's index record, in the order they
// were added; empty when the record or the field is missing.
std::vector<std::string> FolderMessageIds(const MailBox& box, int folder);
// The folder's index record; an empty one when missing.
Record ReadFolderIndex(const MailBox& box, int folder);
// Writes the index record; an empty list removes the `mailno` field.
bool WriteFolderIndex(const MailBox& box, int folder, Record& index,
                      const std::vector<std::string>& ids);

// Stores a message (`opened` "no", then `mail` = text) under the lowest free
// id and lists it in serial.def; the new id, or nullopt when nothing could
// be stored (nothing is left behind then).
std::optional<std::string> StoreMessage(const MailBox& box, std::string_view text);
// Appends the ids to the folder's `mailno` (after what is listed) and writes
// the index record.
bool AddToFolder(const MailBox& box, int folder, const std::vector<std::string>& ids);
// Unlists each id from serial.def and deletes its message record. Ids that
// are not mail numbers are skipped.
void RemoveMessages(const MailBox& box, const std::vector<std::string>& ids);

// The message record; nullopt when missing or when `id` is not a mail number.
std::optional<Record> ReadMessageRecord(const MailBox& box, std::string_view id);
// Sets `opened` to "yes" (keeping it in front of `mail`) and writes the record
// back when it was not yet opened. False when nothing was written.
bool MarkOpened(const MailBox& box, std::string_view id, Record& message);
// At most pieces x 8192 bytes of the message record's plain text, for lists
// that need only the header; nullopt when missing or `id` is not a mail number.
std::optional<std::string> ReadMessageHead(const MailBox& box, std::string_view id, int pieces);

// --- POP3 bookkeeping ------------------------------------------------------

// The record "mailuid": one field per fetched message, named by its POP3
// unique id (commas turned into spaces), valued with the local message id.
std::optional<Record> ReadUidRecord(const MailBox& box);
bool WriteUidRecord(const MailBox& box, Record& uids);
// A unique id as the uid record names it: every comma replaced by a space.
std::string UidFieldName(std::string_view uniqueId);

// --- Quick list ------------------------------------------------------------

struct QuickEntry {
  std::string key;  // the field name, "0", "1", ...
  std::string name;
  std::string address;
};

// The record "addresslist"; nullopt when missing.
std::optional<Record> ReadQuickList(const MailBox& box);
bool WriteQuickList(const MailBox& box, Record& list);
// Every entry whose value has a name line and an address line, in record
// order (the `id` field left out).
std::vector<QuickEntry> QuickEntries(const Record& list);

// --- Pending attachments ---------------------------------------------------

struct StagedAttachment {
  int number = 0;
  std::string name;  // file name, Shift_JIS
  long size = 0;     // bytes after the header
  std::string type;  // content type
};

// The attachment numbers listed in `attachid` of the record "attach", in the
// order they were added (entries that are not mail numbers left out).
std::vector<int> PendingAttachmentNumbers(const MailBox& box);
// The header of a staging file; nullopt when it cannot be read.
std::optional<StagedAttachment> ReadStagedHeader(const MailBox& box, int number);
// The header and the bytes of a staging file (at most `size` bytes).
std::optional<StagedAttachment> ReadStagedFile(const MailBox& box, int number,
                                               std::string* bytes);
// Stages an uploaded file under the lowest free number and lists it. False
// with *message set when no number is free or the file cannot be written.
bool StageAttachment(const MailBox& box, const UploadedFile& file, std::string* message);
// Drops the listed numbers (staging file and list entry); the record goes
// when nothing is left.
void DropAttachments(const MailBox& box, const std::vector<int>& numbers);
// Drops every staged attachment and the record "attach".
void DropAllAttachments(const MailBox& box);

}  // namespace corvane

#endif  // CORVANE_MAIL_STORE_H_
