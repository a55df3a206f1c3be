// The enciphered envelope every data file is kept in: DES-ECB over the whole
// plaintext, and a final block whose last byte counts the valid bytes in it.
#ifndef CORVANE_STORAGE_DATA_FILE_H_
#define CORVANE_STORAGE_DATA_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

using DataKey = std::array<uint8_t, 8>;

// The process-wide data-file key, taken from the configuration at start-up.
void SetDataKey(const DataKey& key);
const DataKey& GetDataKey();

// DES-ECB in place over the whole 8-byte blocks of `buffer` with the data key
// (odd parity applied first). A trailing partial block is left alone.
void EncipherBlocks(uint8_t* buffer, size_t length);
void DecipherBlocks(uint8_t* buffer, size_t length);

// The plaintext of a data file, or nullopt when it cannot be opened.
// A damaged file (shorter than a block, count byte of 8 or more) reports
// "read error 1\n" / "read error 3\n" through the read-error sink and yields
// only what lies inside the deciphered data.
std::optional<std::string> ReadDataFile(const std::string& path);

// Replaces the file atomically (temporary file, then rename): a reader sees
// the old file or the new one. On failure the old file stays, a line goes to
// standard error, and the result is false.
bool WriteDataFile(const std::string& path, std::string_view plaintext);

// The bytes of a data file holding `plaintext`: whole blocks, then the final
// block with the remaining bytes, filler taken from `timeValue` (least
// significant byte first, repeated) and the count byte.
std::string EncodeDataFile(std::string_view plaintext, uint32_t timeValue);

// The plaintext inside the bytes of a data file. Damage is reported through
// the read-error sink and never makes the result reach past the data:
// shorter than a block -> "read error 1\n", empty result; not whole blocks ->
// "read error 1\n", the partial tail is dropped and the rest read as usual;
// count byte of 8 or more -> "read error 3\n", the final block is dropped.
std::string DecodeDataFile(std::string fileBytes);

// At most `limit` bytes of the file (rounded down to whole blocks). When the
// file is longer than that, the result is the deciphered blocks read without
// the last one (no count byte was reached); otherwise as ReadDataFile.
std::optional<std::string> ReadDataFileHead(const std::string& path, size_t limit);

// Where read errors go: the response being written (set by the driver);
// standard output when unset.
using ReadErrorSink = void (*)(std::string_view message);
void SetReadErrorSink(ReadErrorSink sink);

}  // namespace corvane

#endif  // CORVANE_STORAGE_DATA_FILE_H_
