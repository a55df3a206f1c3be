// DES, the classic fast way: the S-boxes and the P permutation are merged
// into eight 64-entry tables at compile time, the initial and final
// permutations are done with a handful of masked bit swaps, and the halves
// are kept rotated left by one bit so that every S-box input is a 6-bit field
// that a shift and a mask can pick out.
//
// Why rotated by one: the expansion E feeds S-box j with bits 4j-4 .. 4j+1
// of R (wrapping around). With B = rotl(R, 1), the inputs of boxes 2, 4, 6, 8
// sit in bits 29..24, 21..16, 13..8 and 5..0 of B; with A = rotr(B, 4) the
// inputs of boxes 1, 3, 5, 7 sit in the same places of A. The subkey of a
// round is stored as the two matching words, so a round is two XORs and
// eight table look-ups.
#include "storage/des.h"

#include <cstring>

namespace corvane {
namespace {

constexpr uint8_t kPc1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
    10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
    63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
    14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPc2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
    23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
    44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23,
                            26, 5, 18, 31, 10, 2,  8,  24, 14, 32, 27,
                            3,  9, 19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// A typo in a table row would make a silent wrong cipher; every row of every
// S-box must be a permutation of 0..15.
constexpr bool SBoxRowsArePermutations() {
  for (const auto& box : kS) {
    for (const auto& row : box) {
      unsigned seen = 0;
      for (uint8_t v : row) seen |= 1u << v;
      if (seen != 0xffffu) return false;
    }
  }
  return true;
}
static_assert(SBoxRowsArePermutations());

constexpr uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
constexpr uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// kSp[j][v]: S-box j+1 applied to the 6-bit input v (first input bit most
// significant), its 4 output bits put in place, permuted by P, then rotated
// left by one to match the rotated halves.
struct SpTables {
  uint32_t t[8][64];
};

constexpr SpTables MakeSpTables() {
  SpTables sp{};
  for (int j = 0; j < 8; ++j) {
    for (int v = 0; v < 64; ++v) {
      int row = ((v >> 4) & 2) | (v & 1);
      int col = (v >> 1) & 15;
      uint32_t placed = uint32_t{kS[j][row][col]} << (28 - 4 * j);
      uint32_t permuted = 0;
      for (int i = 0; i < 32; ++i) {
        uint32_t bit = (placed >> (32 - kP[i])) & 1;
        permuted |= bit << (31 - i);
      }
      sp.t[j][v] = Rotl(permuted, 1);
    }
  }
  return sp;
}

constexpr SpTables kSp = MakeSpTables();

inline uint32_t LoadBig(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

inline void StoreBig(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

inline uint32_t RoundF(uint32_t r, const uint32_t* k) {
  uint32_t a = Rotr(r, 4) ^ k[0];
  uint32_t b = r ^ k[1];
  return kSp.t[0][(a >> 24) & 0x3f] | kSp.t[2][(a >> 16) & 0x3f] |
         kSp.t[4][(a >> 8) & 0x3f] | kSp.t[6][a & 0x3f] |
         kSp.t[1][(b >> 24) & 0x3f] | kSp.t[3][(b >> 16) & 0x3f] |
         kSp.t[5][(b >> 8) & 0x3f] | kSp.t[7][b & 0x3f];
}

// One block: initial permutation, 16 rounds, final permutation. The keys are
// the 32 round words in the order they are to be used.
inline void Crypt(const uint8_t* in, uint8_t* out, const uint32_t* keys) {
  uint32_t l = LoadBig(in);
  uint32_t r = LoadBig(in + 4);
  uint32_t w;

  // Initial permutation as a sequence of block transpositions.
  w = ((l >> 4) ^ r) & 0x0f0f0f0fu; r ^= w; l ^= w << 4;
  w = ((l >> 16) ^ r) & 0x0000ffffu; r ^= w; l ^= w << 16;
  w = ((r >> 2) ^ l) & 0x33333333u; l ^= w; r ^= w << 2;
  w = ((r >> 8) ^ l) & 0x00ff00ffu; l ^= w; r ^= w << 8;
  r = Rotl(r, 1);
  w = (l ^ r) & 0xaaaaaaaau; l ^= w; r ^= w;
  l = Rotl(l, 1);

  for (int i = 0; i < 32; i += 4) {
    l ^= RoundF(r, keys + i);
    r ^= RoundF(l, keys + i + 2);
  }

  // Final permutation, the inverse of the above with the halves swapped.
  r = Rotr(r, 1);
  w = (l ^ r) & 0xaaaaaaaau; l ^= w; r ^= w;
  l = Rotr(l, 1);
  w = ((l >> 8) ^ r) & 0x00ff00ffu; r ^= w; l ^= w << 8;
  w = ((l >> 2) ^ r) & 0x33333333u; r ^= w; l ^= w << 2;
  w = ((r >> 16) ^ l) & 0x0000ffffu; l ^= w; r ^= w << 16;
  w = ((r >> 4) ^ l) & 0x0f0f0f0fu; l ^= w; r ^= w << 4;

  StoreBig(out, r);
  StoreBig(out + 4, l);
}

inline int KeyBit(const DesKeyBytes& key, int n) {  // n counts from 1
  return (key[(n - 1) / 8] >> (7 - (n - 1) % 8)) & 1;
}

}  // namespace

DesKeyBytes OddParityKey(const DesKeyBytes& key) {
  DesKeyBytes out{};
  for (size_t i = 0; i < key.size(); ++i) {
    uint8_t low = key[i] & 0x7f;
    bool oddAlready = __builtin_popcount(low) & 1;
    out[i] = static_cast<uint8_t>(low | (oddAlready ? 0x00 : 0x80));
  }
  return out;
}

DesCipher::DesCipher(const DesKeyBytes& key) {
  // The key schedule runs once per cipher object, so plain bit arrays are
  // clear enough here; the speed lies in Crypt.
  uint8_t cd[56];
  for (int i = 0; i < 56; ++i) cd[i] = static_cast<uint8_t>(KeyBit(key, kPc1[i]));

  for (int round = 0; round < 16; ++round) {
    for (int s = 0; s < kShifts[round]; ++s) {
      uint8_t c0 = cd[0], d0 = cd[28];
      std::memmove(cd, cd + 1, 27);
      cd[27] = c0;
      std::memmove(cd + 28, cd + 29, 27);
      cd[55] = d0;
    }
    uint32_t group[8];
    for (int g = 0; g < 8; ++g) {
      uint32_t v = 0;
      for (int b = 0; b < 6; ++b) v = (v << 1) | cd[kPc2[g * 6 + b] - 1];
      group[g] = v;
    }
    encKeys_[2 * round] = (group[0] << 24) | (group[2] << 16) | (group[4] << 8) | group[6];
    encKeys_[2 * round + 1] = (group[1] << 24) | (group[3] << 16) | (group[5] << 8) | group[7];
  }
  for (int round = 0; round < 16; ++round) {
    decKeys_[2 * round] = encKeys_[2 * (15 - round)];
    decKeys_[2 * round + 1] = encKeys_[2 * (15 - round) + 1];
  }
}

void DesCipher::EncipherBlock(const uint8_t in[8], uint8_t out[8]) const {
  Crypt(in, out, encKeys_);
}

void DesCipher::DecipherBlock(const uint8_t in[8], uint8_t out[8]) const {
  Crypt(in, out, decKeys_);
}

void DesCipher::EncipherBlocks(uint8_t* buffer, size_t length) const {
  for (size_t i = 0; i + 8 <= length; i += 8) Crypt(buffer + i, buffer + i, encKeys_);
}

void DesCipher::DecipherBlocks(uint8_t* buffer, size_t length) const {
  for (size_t i = 0; i + 8 <= length; i += 8) Crypt(buffer + i, buffer + i, decKeys_);
}

}  // namespace corvane
