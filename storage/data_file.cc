#include "storage/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "storage/des.h"

namespace corvane {
namespace {

// There is no built-in key: the driver installs the configured one at start.
DataKey g_key{};
ReadErrorSink g_sink = nullptr;

void ReportReadError(std::string_view message) {
  if (g_sink != nullptr) {
    g_sink(message);
  } else {
    std::fwrite(message.data(), 1, message.size(), stdout);
  }
}

void ReportWriteFailure(const std::string& path) {
  std::fprintf(stderr, "CorvanE:Write:cannot open output file <%s>\n", path.c_str());
}

DesCipher DataCipher() { return DesCipher(OddParityKey(GetDataKey())); }

// Opens for reading; a directory does not count as a readable file.
int OpenForReading(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads up to `limit` bytes; false on a read failure.
bool ReadUpTo(int fd, size_t limit, std::string& out) {
  char buf[16384];
  while (out.size() < limit) {
    size_t want = std::min(sizeof buf, limit - out.size());
    ssize_t got = ::read(fd, buf, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    out.append(buf, static_cast<size_t>(got));
  }
  return true;
}

std::optional<std::string> ReadRaw(const std::string& path, size_t limit) {
  int fd = OpenForReading(path);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  bool ok = ReadUpTo(fd, limit, bytes);
  ::close(fd);
  if (!ok) return std::nullopt;
  return bytes;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void SetDataKey(const DataKey& key) { g_key = key; }

const DataKey& GetDataKey() { return g_key; }

void SetReadErrorSink(ReadErrorSink sink) { g_sink = sink; }

void EncipherBlocks(uint8_t* buffer, size_t length) {
  DataCipher().EncipherBlocks(buffer, length);
}

void DecipherBlocks(uint8_t* buffer, size_t length) {
  DataCipher().DecipherBlocks(buffer, length);
}

std::string EncodeDataFile(std::string_view plaintext, uint32_t timeValue) {
  size_t whole = plaintext.size() / 8 * 8;
  size_t rest = plaintext.size() - whole;
  std::string bytes;
  bytes.reserve(whole + 8);
  bytes.append(plaintext);
  for (size_t i = 0; rest + i < 7; ++i)
    bytes.push_back(static_cast<char>(timeValue >> (8 * (i % 4))));
  bytes.push_back(static_cast<char>(rest));
  EncipherBlocks(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  return bytes;
}

std::string DecodeDataFile(std::string fileBytes) {
  if (fileBytes.size() < 8) {
    ReportReadError("read error 1\n");
    return std::string();
  }
  if (fileBytes.size() % 8 != 0) {
    // A torn tail cannot be deciphered; the whole blocks still can.
    ReportReadError("read error 1\n");
    fileBytes.resize(fileBytes.size() / 8 * 8);
  }
  DecipherBlocks(reinterpret_cast<uint8_t*>(fileBytes.data()), fileBytes.size());
  unsigned count = static_cast<uint8_t>(fileBytes.back());
  if (count >= 8) {
    // The final block is not a valid closing block: keep only what lies
    // before it rather than trusting a length that points past the data.
    ReportReadError("read error 3\n");
    count = 0;
  }
  fileBytes.resize(fileBytes.size() - 8 + count);
  return fileBytes;
}

std::optional<std::string> ReadDataFile(const std::string& path) {
  std::optional<std::string> bytes = ReadRaw(path, SIZE_MAX);
  if (!bytes) return std::nullopt;
  return DecodeDataFile(std::move(*bytes));
}

std::optional<std::string> ReadDataFileHead(const std::string& path, size_t limit) {
  limit = std::min(limit, SIZE_MAX - 8) / 8 * 8;
  // One byte past the limit tells a file that is longer from one that ends
  // exactly there.
  std::optional<std::string> bytes = ReadRaw(path, limit + 1);
  if (!bytes) return std::nullopt;
  if (bytes->size() <= limit) return DecodeDataFile(std::move(*bytes));
  bytes->resize(limit);
  DecipherBlocks(reinterpret_cast<uint8_t*>(bytes->data()), bytes->size());
  bytes->resize(limit >= 8 ? limit - 8 : 0);
  return bytes;
}

bool WriteDataFile(const std::string& path, std::string_view plaintext) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) {
    ReportWriteFailure(path);
    return false;
  }
  // The new file is written beside the old one and renamed over it, so a
  // reader sees either the whole old file or the whole new one, and a failed
  // write leaves the old file as it was.
  std::string temp = dir + "." + base + "." + std::to_string(::getpid()) + ".tmp";
  std::string bytes = EncodeDataFile(plaintext, static_cast<uint32_t>(std::time(nullptr)));

  ::unlink(temp.c_str());  // a leftover of a dead process with our pid
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    ReportWriteFailure(path);
    return false;
  }
  bool ok = WriteAll(fd, bytes);
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    ReportWriteFailure(path);
    return false;
  }
  return true;
}

}  // namespace corvane
