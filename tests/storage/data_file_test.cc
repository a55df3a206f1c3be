/*
 * Tests the enciphered data file format. Plaintext is cut into 8-byte blocks; the last block is
 * filled out with bytes taken from a time value and ends in a count of the data bytes it holds,
 * and the whole is enciphered with DES under the key set by SetDataKey. Each test gets a fresh
 * temporary directory and a fixed key, and read errors are routed into g_readErrors; afterwards
 * the sink is cleared and the directory deleted. Reads keep what they can of damaged files and
 * report numbered errors; writes go through a temporary file renamed over the target.
 */
#include "storage/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "storage/des.h"

namespace corvane {
namespace {

// A fixed key installed before each test, so the helpers below can encipher and decipher on their
// own.
const DataKey kTestKey = {0x31, 0x41, 0x59, 0x26, 0x53, 0x58, 0x97, 0x93};

// Collects every read error reported through the sink; it is cleared in SetUp and inside loops so
// each check sees only its own reports.
std::string g_readErrors;
void CaptureReadError(std::string_view message) { g_readErrors.append(message); }

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvane_data_file_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    SetDataKey(kTestKey);
    g_readErrors.clear();
    SetReadErrorSink(CaptureReadError);
  }
  void TearDown() override {
    // Clearing the sink sends later reports back to standard output instead of this global string.
    SetReadErrorSink(nullptr);
    std::filesystem::remove_all(dir_);
  }

  static std::string ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Deciphers raw file bytes with the same key in odd-parity form, so the layout can be checked
  // block by block.
  static std::string Decipher(std::string bytes) {
    DesCipher(OddParityKey(kTestKey)).DecipherBlocks(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    return bytes;
  }
  static std::string Encipher(std::string bytes) {
    DesCipher(OddParityKey(kTestKey)).EncipherBlocks(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    return bytes;
  }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  // Deterministic bytes: 131 is odd, so every 256 consecutive values cover all bytes, zero
  // included, and a NUL-stopping reader would fail.
  static std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 256) & 0xff);
    return s;
  }

  std::string dir_;
};

TEST_F(DataFileTest, LayoutAndRoundTripAtBlockAndChunkBoundaries) {
  // The sizes sit on either side of an 8-byte block and of 8192 and 16384.
  for (size_t n : {0, 1, 7, 8, 9, 15, 8191, 8192, 8193, 16383, 16384, 16385, 40000}) {
    SCOPED_TRACE(n);
    std::string plain = Pattern(n);
    std::string path = dir_ + "f.dat";
    ASSERT_TRUE(WriteDataFile(path, plain));

    std::string raw = ReadRaw(path);
    // A file always has one block more than its full data blocks: 8 bytes give 16, while 7 and 0
    // bytes give 8.
    ASSERT_EQ(raw.size(), 8 * (n / 8 + 1));
    std::string deciphered = Decipher(raw);
    EXPECT_EQ(deciphered.substr(0, n), plain);
    // The final byte holds n % 8, the number of data bytes in the last block.
    EXPECT_EQ(static_cast<uint8_t>(deciphered.back()), n % 8);

    std::optional<std::string> back = ReadDataFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, plain);
    EXPECT_EQ(back->c_str()[back->size()], '\0');
  }
  EXPECT_EQ(g_readErrors, "");
}

TEST_F(DataFileTest, FinalBlockCarriesFillerFromTheTimeValue) {
  struct Case {
    std::string plain;
    std::string lastBlock;
  } cases[] = {
      {"", std::string("\x11\x22\x33\x44\x11\x22\x33\x00", 8)},
      {"abcde", std::string("abcde\x11\x22\x05", 8)},
      {"0123456789", std::string("89\x11\x22\x33\x44\x11\x02", 8)},
      {"abcdefg", std::string("abcdefg\x07", 8)},
  };
  for (const Case& c : cases) {
    // With time value 0x44332211 the filler repeats the value's bytes lowest first, restarting
    // every four from the filler's start. For example, 10 bytes leave 2 in the last block,
    // followed by 11 22 33 44 11 and the count 2.
    std::string bytes = Decipher(EncodeDataFile(c.plain, 0x44332211u));
    ASSERT_EQ(bytes.size() % 8, 0u);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), c.lastBlock) << c.plain;
    EXPECT_EQ(DecodeDataFile(EncodeDataFile(c.plain, 0x44332211u)), c.plain);
  }
}

TEST_F(DataFileTest, TwoWritesDifferOnlyInTheLastBlock) {
  std::string plain = Pattern(100);
  std::string a = EncodeDataFile(plain, 1000000000u);
  std::string b = EncodeDataFile(plain, 1000000001u);
  ASSERT_EQ(a.size(), b.size());
  // Only the filler depends on the time value, so everything before the last block matches.
  EXPECT_EQ(a.substr(0, a.size() - 8), b.substr(0, b.size() - 8));
  EXPECT_NE(a.substr(a.size() - 8), b.substr(b.size() - 8));

  // And through the files, whatever the clock says.
  ASSERT_TRUE(WriteDataFile(dir_ + "a.dat", plain));
  ASSERT_TRUE(WriteDataFile(dir_ + "b.dat", plain));
  std::string fa = ReadRaw(dir_ + "a.dat"), fb = ReadRaw(dir_ + "b.dat");
  // 100 bytes make 104 raw bytes; the first 96 are the twelve full data blocks.
  EXPECT_EQ(fa.substr(0, 96), fb.substr(0, 96));
}

TEST_F(DataFileTest, DamagedFilesStayInsideTheirData) {
  // A valid 8-byte file holding three data bytes.
  std::string good = EncodeDataFile("abc", 7);  // one block
  std::string fullBlock = Encipher("ABCDEFGH");
  struct Case {
    const char* what;
    std::string bytes;
    std::string plain;
    std::string errors;
  } cases[] = {
      {"empty", "", "", "read error 1\n"},
      {"3 bytes", "xyz", "", "read error 1\n"},
      {"7 bytes", std::string(7, 'q'), "", "read error 1\n"},
      {"12 bytes: torn tail dropped", good + "junk", "abc", "read error 1\n"},
      {"count byte 9", fullBlock + Encipher(std::string("abcdefg\x09", 8)), "ABCDEFGH", "read error 3\n"},
      {"count byte 255 alone", Encipher(std::string("abcdefg\xff", 8)), "", "read error 3\n"},
      {"torn tail and bad count", fullBlock + "\x01\x02", "", "read error 1\nread error 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_readErrors.clear();
    std::string path = dir_ + "bad.dat";
    WriteRaw(path, c.bytes);
    // A length that is not a multiple of 8 reports error 1 and drops the torn tail. A count byte
    // above 7 reports error 3 and drops the last block. In the last case both happen: the two
    // stray bytes go, then ABCDEFGH is left as the last block with a bad count and is dropped as
    // well.
    std::optional<std::string> got = ReadDataFile(path);
    // A damaged file still gives a value, possibly empty; only a missing file gives none.
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.plain);
    EXPECT_EQ(g_readErrors, c.errors);
  }
}

TEST_F(DataFileTest, ReadErrorsGoToStandardOutputWithoutASink) {
  // With no sink, the same report goes to standard output.
  SetReadErrorSink(nullptr);
  WriteRaw(dir_ + "bad.dat", "xyz");
  testing::internal::CaptureStdout();
  std::optional<std::string> got = ReadDataFile(dir_ + "bad.dat");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "read error 1\n");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, "");
}

TEST_F(DataFileTest, MissingFileOrDirectoryIsNoFile) {
  EXPECT_FALSE(ReadDataFile(dir_ + "missing.dat").has_value());
  // A directory reads as no file, and neither case counts as a read error.
  EXPECT_FALSE(ReadDataFile(dir_).has_value());
  EXPECT_EQ(g_readErrors, "");
}

TEST_F(DataFileTest, WrongKeyGivesGarbageNotACrash) {
  ASSERT_TRUE(WriteDataFile(dir_ + "f.dat", Pattern(50)));
  SetDataKey({9, 9, 9, 9, 9, 9, 9, 9});
  std::optional<std::string> got = ReadDataFile(dir_ + "f.dat");
  ASSERT_TRUE(got.has_value());
  // A 50-byte file holds 56 raw bytes, and the test only requires the result to stay within them.
  EXPECT_LE(got->size(), 56u);
  EXPECT_NE(*got, Pattern(50));
}

TEST_F(DataFileTest, ReplacesWholeWithModeOwnerOnlyAndNoTempLeft) {
  std::string path = dir_ + "f.dat";
  ASSERT_TRUE(WriteDataFile(path, Pattern(5000)));
  // The shorter second write replaces the whole file, so nothing of the 5000-byte one remains.
  ASSERT_TRUE(WriteDataFile(path, "short"));
  EXPECT_EQ(*ReadDataFile(path), "short");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // Permission bits 0600 mean owner read and write only, and the directory must hold no leftover
  // temporary file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Entries(), std::set<std::string>{"f.dat"});
}

TEST_F(DataFileTest, FailedWriteIntoMissingDirectoryReports) {
  std::string path = dir_ + "nodir/f.dat";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteDataFile(path, "x"));
  // The failure is reported on standard error with the target path in angle brackets.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CorvanE:Write:cannot open output file <" + path + ">\n");
}

TEST_F(DataFileTest, FailedReplaceLeavesTheOldFileAndNoTemp) {
  // The target is a directory: the temporary file is written, but the
  // rename over the target fails.
  std::string target = dir_ + "d.dat";
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteDataFile(target, "x"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "CorvanE:Write:cannot open output file <" + target + ">\n");
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(Entries(), std::set<std::string>{"d.dat"});

  // The temporary file cannot be created (its name is taken by a
  // directory): the old file keeps its bytes.
  std::string path = dir_ + "f.dat";
  ASSERT_TRUE(WriteDataFile(path, "old contents"));
  std::string before = ReadRaw(path);
  // The temporary name is the target's name with a leading dot, the process id and .tmp, in the
  // same directory; a directory under that name makes creating it fail.
  std::string blocker = dir_ + ".f.dat." + std::to_string(getpid()) + ".tmp";
  ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WriteDataFile(path, "new contents"));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadRaw(path), before);
  EXPECT_EQ(*ReadDataFile(path), "old contents");
}

TEST_F(DataFileTest, ReadHeadStopsAtTheLimit) {
  std::string plain = Pattern(20000);
  std::string path = dir_ + "big.dat";
  ASSERT_TRUE(WriteDataFile(path, plain));
  // Longer than the limit: the blocks read, less the last one.
  EXPECT_EQ(*ReadDataFileHead(path, 8192), plain.substr(0, 8184));
  // A limit of 0 reads nothing and gives an empty value, not an absent one.
  EXPECT_EQ(*ReadDataFileHead(path, 0), "");
  // Within the limit: the count byte decides, as for a whole read.
  EXPECT_EQ(*ReadDataFileHead(path, 3 * 8192), plain);
  // A file that ends exactly at the limit is whole.
  std::string exact = Pattern(8190);
  ASSERT_TRUE(WriteDataFile(path, exact));
  // 8190 bytes make exactly 8192 raw bytes, so the limit reaches the final block, and its count
  // byte 6 trims it to the data.
  EXPECT_EQ(*ReadDataFileHead(path, 8192), exact);
  // A missing file gives no value here as well.
  EXPECT_FALSE(ReadDataFileHead(dir_ + "missing.dat", 8192).has_value());
  EXPECT_EQ(g_readErrors, "");
}

}  // namespace
}  // namespace corvane
