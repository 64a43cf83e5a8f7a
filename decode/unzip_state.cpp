// The data path of one member: input blocks through the host (with decryption and volume
// changes), the output block with its size guard, CRC and progress report, the stored copy,
// the encryption header and the dispatch by method.
#include "decode/unzip_state.h"

#include <algorithm>
#include <cstring>

#include "decode/crc32.h"
#include "decode/methods.h"
#include "decode/unzip_errors.h"
#include "decode/zipcrypt.h"

namespace decode {
namespace {

// Writes one block of at most 16000 bytes: size guard, file, CRC, counters, progress.
void FlushBlock(TUnZipState& s, const uint8_t* data, int32_t count) {
  if (s.Host->OutputPosition() + count > s.UncompressedSize)
    throw EBiggerThanUncompressed("File is larger than uncompressed size!");
  s.Host->WriteOutputFile(data, count);
  s.Crc = CrcUpdate(s.Crc, data, size_t(count));
  s.Written += count;
  s.Host->OutputFlushed(count, s.Written);
}

// Reads `count` bytes of the archive; a read that returns less (or a negative count) gives 0.
int32_t ReadSome(TUnZipState& s, uint8_t* buffer, int32_t count) {
  return std::clamp<int32_t>(s.Host->ReadArchive(buffer, count), 0, count);
}

// Reads exactly `count` bytes of the member's data. Data that ends early raises
// EFatalUnzipError ("Premature end of file reached") unless the archive goes on in its next
// volume, from which a block that spans two volumes is completed (and decrypted as one).
void ReadFull(TUnZipState& s, uint8_t* buffer, int32_t count) {
  int32_t got = ReadSome(s, buffer, count);
  if (got < count && !s.Host->CanContinueOnNextVolume())
    throw EFatalUnzipError("Premature end of file reached");
  while (got < count) {
    s.Host->OpenNextVolume();
    got += ReadSome(s, buffer + got, count - got);
  }
}

}  // namespace

bool ReadInputBlock(TUnZipState& s) {
  s.Host->BeforeInputBlock();
  const auto length = int32_t(std::clamp<int64_t>(s.CompressedSize, 0, kBlockSize));
  s.CompressedSize -= length;
  ReadFull(s, s.InBuffer, length);
  if (s.Encrypted()) DecryptBuffer(s.Keys, s.InBuffer, size_t(length));
  s.InCount = uint16_t(length);
  s.InPos = 0;
  return length > 0;
}

void PutOutputByte(TUnZipState& s, uint8_t b) {
  s.OutBuffer[s.OutPos++] = b;
  if (++s.OutCount >= kBlockSize) FlushOutput(s);
}

void WriteOutput(TUnZipState& s, const uint8_t* bytes, int64_t n) {
  while (n > 0) {
    if (s.OutCount == 0 && n >= kBlockSize) {
      // A whole block goes out straight from the caller's bytes: the same block as the copy.
      FlushBlock(s, bytes, kBlockSize);
      bytes += kBlockSize;
      n -= kBlockSize;
      continue;
    }
    const auto piece = int32_t(std::min<int64_t>(n, kBlockSize - s.OutCount));
    std::memcpy(s.OutBuffer + s.OutCount, bytes, size_t(piece));
    s.OutCount = uint16_t(s.OutCount + piece);
    s.OutPos = s.OutCount;
    bytes += piece;
    n -= piece;
    if (s.OutCount >= kBlockSize) FlushOutput(s);
  }
}

void FlushOutput(TUnZipState& s) {
  if (s.OutCount == 0) return;
  FlushBlock(s, s.OutBuffer, s.OutCount);
  s.OutCount = 0;
  s.OutPos = 0;
}

void CopyStored(TUnZipState& s) {
  while (s.CompressedSize > 0) {
    const auto length = int32_t(std::min<int64_t>(s.CompressedSize, kBlockSize));
    ReadFull(s, s.OutBuffer, length);
    if (s.Encrypted()) DecryptBuffer(s.Keys, s.OutBuffer, size_t(length));
    s.CompressedSize -= length;
    s.OutCount = uint16_t(length);
    s.OutPos = length;
    FlushOutput(s);
  }
}

uint8_t DecryptHeader(TUnZipState& s, const std::string& password) {
  uint8_t header[12] = {};
  ReadFull(s, header, 12);
  s.CompressedSize -= 12;
  InitKeys(s.Keys, password);
  DecryptBuffer(s.Keys, header, 12);
  return header[11];
}

void ResetForMember(TUnZipState& s) {
  s.CompressedLeft = s.CompressedSize;
  s.OutputSize = s.UncompressedSize;
  s.BitBuffer = 0;
  s.BitCount = 0;
  s.EndOfData = false;
  s.LastByte = 0;
  s.Written = 0;
  s.InCount = 0;
  s.InPos = 0;
  s.OutCount = 0;
  s.OutPos = 0;
  s.Crc = 0xFFFFFFFFu;
}

int DecodeMember(TUnZipState& s) {
  switch (s.Method) {
    case 0:
      CopyStored(s);
      return kStatusOk;
    case 1:
      return DecodeShrunk(s);
    case 2:
    case 3:
    case 4:
    case 5:
      return DecodeReduced(s, s.Method - 1);
    case 6:
      return DecodeImploded(s);
    case 8:
      return DecodeDeflated(s);
    default:
      return kStatusUnsupportedMethod;
  }
}

bool IsSupportedMethod(uint16_t method) {
  return method <= 6 || method == 8;
}

}  // namespace decode
