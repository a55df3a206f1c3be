/*
 * Checks the block cipher from storage/des.h against fixed key, plaintext and ciphertext rows in
 * both directions. It also checks the behaviour around the cipher: the low bit of each key byte
 * has no effect, the multi-block calls treat whole 8-byte blocks independently and leave a shorter
 * tail alone, and OddParityKey rewrites each byte's top bit. The process-wide data key set by
 * SetDataKey goes through that parity step before the free EncipherBlocks and DecipherBlocks use
 * it. Hex8 and ToHex convert between 16 hex digits and 8 bytes, so every expectation reads as hex.
 */
#include "storage/des.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/data_file.h"

namespace corvane {
namespace {

// Needs at least 16 hex digits, two per byte; each pair is parsed by std::stoul in base 16, so
// "13" becomes 0x13. Upper and lower case digits both work.
DesKeyBytes Hex8(const char* hex) {
  DesKeyBytes out{};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
  return out;
}

// Writes the high nibble first with uppercase digits, so 0x8F becomes "8F", which matches the
// uppercase strings in the table.
std::string ToHex(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[p[i] >> 4]);
    out.push_back(kDigits[p[i] & 15]);
  }
  return out;
}

// One table row, with the key, the plaintext and the expected ciphertext, each as 16 hex digits
// for Hex8.
struct KnownAnswer {
  const char* key;
  const char* plain;
  const char* cipher;
};

// Published answers: the textbook example, the NBS SP 500-20 variable
// plaintext (key 0101...01), variable key (plaintext 0), permutation and
// substitution tables, and the weak-key style sample that enciphers to zero.
const KnownAnswer kKnownAnswers[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    // Variable plaintext.
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "0400000000000000", "55579380D77138EF"},
    {"0101010101010101", "0020000000000000", "B8061B7ECD9A21E5"},
    {"0101010101010101", "0001000000000000", "F356834379D165CD"},
    {"0101010101010101", "0000080000000000", "E7FCE22557D23C97"},
    {"0101010101010101", "0000004000000000", "64FEED9C724C2FAF"},
    {"0101010101010101", "0000000200000000", "E428581186EC8F46"},
    {"0101010101010101", "0000000010000000", "FA0752B07D9C4AB8"},
    {"0101010101010101", "0000000000800000", "25EB5FC3F8CF0621"},
    {"0101010101010101", "0000000000040000", "EA51D3975595B86B"},
    {"0101010101010101", "0000000000002000", "1D1CA853AE7C0C5F"},
    {"0101010101010101", "0000000000000100", "DD7C0BBD61FAFD54"},
    {"0101010101010101", "0000000000000008", "CC083F1E6D9E85F6"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    // Variable key.
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"0401010101010101", "0000000000000000", "C02FAFFEC989D1FC"},
    {"0110010101010101", "0000000000000000", "DFDD3CC64DAE1642"},
    {"0101400101010101", "0000000000000000", "CAC09F797D031287"},
    {"0101020101010101", "0000000000000000", "C71516C29C75D170"},
    {"0101010801010101", "0000000000000000", "4F644C92E192DFED"},
    {"0101010120010101", "0000000000000000", "B7265F7F447AC6F3"},
    {"0101010101800101", "0000000000000000", "8638809E878787A0"},
    {"0101010101040101", "0000000000000000", "AE13DBD561488933"},
    {"0101010101011001", "0000000000000000", "E941A33F85501303"},
    {"0101010101010140", "0000000000000000", "D863DBB5C59A91A0"},
    {"0101010101010102", "0000000000000000", "869EFD7F9F265A09"},
    // Permutation and substitution tables.
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"1007103489988020", "0000000000000000", "0C0CC00C83EA48FD"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
};

// The same DesCipher object deciphers what it just enciphered, so a key schedule that works
// forward but is reversed wrongly fails here too.
TEST(Des, KnownAnswersBothWays) {
  for (const KnownAnswer& ka : kKnownAnswers) {
    // The loop index is not printed, so key and plaintext label any failing row.
    SCOPED_TRACE(std::string(ka.key) + " " + ka.plain);
    DesCipher des(Hex8(ka.key));
    DesKeyBytes plain = Hex8(ka.plain);
    uint8_t out[8];
    des.EncipherBlock(plain.data(), out);
    EXPECT_EQ(ToHex(out, 8), ka.cipher);
    DesKeyBytes cipher = Hex8(ka.cipher);
    des.DecipherBlock(cipher.data(), out);
    EXPECT_EQ(ToHex(out, 8), ka.plain);
  }
}

// DES uses only the upper seven bits of each key byte, so two keys that differ only in bit 0 must
// give the same ciphertext.
TEST(Des, ParityBitsOfTheKeyAreIgnored) {
  DesKeyBytes key = Hex8("133457799BBCDFF1");
  DesKeyBytes flipped = key;
  // XOR with 1 flips only the lowest bit of every byte.
  for (uint8_t& b : flipped) b ^= 1;
  DesKeyBytes plain = Hex8("0123456789ABCDEF");
  uint8_t a[8], b[8];
  DesCipher(key).EncipherBlock(plain.data(), a);
  DesCipher(flipped).EncipherBlock(plain.data(), b);
  EXPECT_EQ(ToHex(a, 8), ToHex(b, 8));
}

// The 29-byte buffer is three full blocks plus a 5-byte tail, and the expected blocks are rows
// from the table for key 0101010101010101.
TEST(Des, BlocksAreIndependentAndPartialTailIsLeftAlone) {
  DesCipher des(Hex8("0101010101010101"));
  std::vector<uint8_t> buf(8 * 3 + 5, 0);
  buf[0] = 0x80;              // block 1: 8000000000000000
  buf[8 + 7] = 0x01;          // block 2: 0000000000000001
  std::memset(buf.data() + 16, 0, 8);
  // Block 3 repeats block 1, so the two must encipher alike; any chaining between blocks would
  // make them differ.
  buf[16] = 0x80;             // block 3 equals block 1: ECB, no chaining
  for (int i = 0; i < 5; ++i) buf[24 + i] = static_cast<uint8_t>(0xA0 + i);
  // The copy lets the deciphered buffer, tail included, be compared byte for byte.
  std::vector<uint8_t> orig = buf;

  des.EncipherBlocks(buf.data(), buf.size());
  EXPECT_EQ(ToHex(buf.data(), 8), "95F8A5E5DD31D900");
  EXPECT_EQ(ToHex(buf.data() + 8, 8), "166B40B44ABA4BD6");
  EXPECT_EQ(ToHex(buf.data() + 16, 8), "95F8A5E5DD31D900");
  // The 5-byte tail is too short for a block and must come out unchanged.
  EXPECT_EQ(ToHex(buf.data() + 24, 5), "A0A1A2A3A4");

  des.DecipherBlocks(buf.data(), buf.size());
  EXPECT_EQ(buf, orig);
}

// Each output byte keeps the low seven bits and sets the top bit only when the low seven hold an
// even number of ones. For example, 0x55 has four ones below the top bit, which gives 0xD5, and
// 0xAA has three (0x2A), which gives 0x2A.
TEST(Des, OddParityReplacesTheTopBit) {
  struct Case {
    uint8_t in, out;
  } cases[] = {
      {0x00, 0x80},  // no ones below: the top bit makes the count odd
      {0x01, 0x01}, {0x03, 0x83}, {0x7f, 0x7f},
      {0xff, 0x7f},  // a set top bit is cleared when the rest is already odd
      {0x80, 0x80}, {0xfe, 0xfe}, {0x55, 0xd5}, {0xd5, 0xd5}, {0x2b, 0xab}, {0xaa, 0x2a},
  };
  for (const Case& c : cases) {
    // All eight bytes get the same value, so one case checks every position of the key.
    DesKeyBytes key{};
    key.fill(c.in);
    DesKeyBytes got = OddParityKey(key);
    for (uint8_t b : got) EXPECT_EQ(b, c.out) << "input " << int(c.in);
  }
}

TEST(Des, DataKeyIsPreparedBeforeUse) {
  // The data key is process-wide, so it is saved here and restored at the end, leaving other tests
  // with the key they had.
  DataKey saved = GetDataKey();
  // The zero key is prepared to 8080808080808080, which is a different DES
  // key from the zero key itself.
  SetDataKey({0, 0, 0, 0, 0, 0, 0, 0});
  DesKeyBytes block = Hex8("0123456789ABCDEF");
  // These are the free functions that use the data key, not a DesCipher, so they show the
  // preparation SetDataKey applies.
  EncipherBlocks(block.data(), block.size());
  EXPECT_EQ(ToHex(block.data(), 8), "8F3288C111246722");
  DecipherBlocks(block.data(), block.size());
  EXPECT_EQ(ToHex(block.data(), 8), "0123456789ABCDEF");

  // A key that already has odd parity in every byte is used unchanged.
  SetDataKey(Hex8("133457799BBCDFF1"));
  block = Hex8("0123456789ABCDEF");
  EncipherBlocks(block.data(), block.size());
  // The result equals the first table row, which shows that this key reached the cipher unaltered.
  EXPECT_EQ(ToHex(block.data(), 8), "85E813540F0AB405");
  SetDataKey(saved);
}

}  // namespace
}  // namespace corvane
