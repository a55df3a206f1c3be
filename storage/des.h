// DES (FIPS 46) block cipher, table driven. Bit 1 of a block or key is the
// most significant bit of its first byte. Only ECB over whole blocks is
// offered: that is all the data files and the login token need.
#ifndef CORVANE_STORAGE_DES_H_
#define CORVANE_STORAGE_DES_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane {

using DesKeyBytes = std::array<uint8_t, 8>;

// The key as the data files use it: in every byte the most significant bit
// is replaced by the bit that gives the byte an odd number of one bits,
// counted over its other seven bits.
DesKeyBytes OddParityKey(const DesKeyBytes& key);

// A key schedule, built once and then run over any number of blocks. The key
// is used as given (the least significant bit of every byte is ignored, as
// DES defines); apply OddParityKey first where the data-file rule is wanted.
class DesCipher {
 public:
  explicit DesCipher(const DesKeyBytes& key);

  void EncipherBlock(const uint8_t in[8], uint8_t out[8]) const;
  void DecipherBlock(const uint8_t in[8], uint8_t out[8]) const;

  // ECB in place over the whole 8-byte blocks of `buffer`; a trailing
  // partial block is left alone.
  void EncipherBlocks(uint8_t* buffer, size_t length) const;
  void DecipherBlocks(uint8_t* buffer, size_t length) const;

 private:
  // Two words per round, each holding four 6-bit subkey groups placed where
  // the round function reads them (see des.cc).
  uint32_t encKeys_[32];
  uint32_t decKeys_[32];
};

}  // namespace corvane

#endif  // CORVANE_STORAGE_DES_H_
