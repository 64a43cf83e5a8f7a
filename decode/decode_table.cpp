// The table builder of the deflate and implode decoders (entry layout in decode_table.h).
//
// Codes are canonical (RFC 1951 3.2.2): shorter codes first, equal lengths in symbol
// order. Codes are packed starting with their most significant bit, so a code's slot is its
// bit-reversed value. Codes longer than the first-level width go to sub-tables; a sub-table
// is made just wide enough to hold every code that shares its first-level prefix.
#include "decode/decode_table.h"

#include <cassert>
#include <new>

#include "toolkit/dialogs.h"

namespace decode {
namespace {

uint32_t* DefaultAllocator(uint32_t entries) {
  return new (std::nothrow) uint32_t[entries];
}

TableAllocator g_allocator = DefaultAllocator;

uint32_t Reverse(uint32_t code, int bits) {
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

// Places the codes of `sorted` (symbols in canonical order) into `t`, or, with `t` null,
// only counts the entries the tables need. Returns the count, or 0 when a code would not
// fit (possible only for input no canonical code produces).
uint32_t Place(const uint8_t* lengths, const uint16_t* sorted, int used, const int* cnt, int maxLen,
               int root, int simple, const uint16_t* base, const uint8_t* extra, uint32_t* t) {
  int remaining[kMaxCodeBits + 1];
  for (int i = 0; i <= kMaxCodeBits; ++i) remaining[i] = cnt[i];
  uint32_t size = 1u << root;
  uint32_t code = 0;
  int len = lengths[sorted[0]];
  uint32_t prefix = ~0u;  // first-level slot of the current sub-table
  uint32_t subStart = 0;
  int subBits = 0;
  for (int k = 0; k < used; ++k) {
    const int sym = sorted[k];
    const int l = lengths[sym];
    code <<= (l - len);  // next canonical code at this length
    len = l;
    uint32_t e;
    if (sym < simple) {
      e = uint32_t(len) | (sym >= 256 ? kEntryEnd : kEntryPlain) | uint32_t(sym) << 16;
    } else if (extra[sym - simple] == kNoValue) {
      e = kEntryInvalid;
    } else {
      e = uint32_t(extra[sym - simple]) << 8 | uint32_t(base[sym - simple]) << 16;
    }
    const uint32_t rev = Reverse(code, len);
    if (len <= root) {
      if (t)
        for (uint32_t j = rev; j < (1u << root); j += 1u << len)
          t[j] = (e & ~0xFFu) | uint32_t(len);
    } else {
      const uint32_t slot = rev & ((1u << root) - 1);
      if (slot != prefix) {
        // A new sub-table: widen it while the codes still to come cannot fill it.
        subBits = len - root;
        int left = 1 << subBits;
        while (subBits + root < maxLen) {
          left -= remaining[subBits + root];
          if (left <= 0) break;
          ++subBits;
          left <<= 1;
        }
        prefix = slot;
        subStart = size;
        size += 1u << subBits;
        if (size > kMaxTableEntries) return 0;
        if (t) {
          for (uint32_t j = 0; j < (1u << subBits); ++j) t[subStart + j] = kEntryInvalid;
          t[slot] = uint32_t(root) | kEntryLink | uint32_t(subBits) << 8 | subStart << 16;
        }
      }
      const int drop = len - root;
      const uint32_t index = rev >> root;
      if (drop > subBits || index >= (1u << subBits)) return 0;
      if (t)
        for (uint32_t j = index; j < (1u << subBits); j += 1u << drop)
          t[subStart + j] = (e & ~0xFFu) | uint32_t(drop);
    }
    --remaining[len];
    ++code;
  }
  return size;
}

}  // namespace

void SetTableAllocator(TableAllocator allocator) {
  g_allocator = allocator ? allocator : DefaultAllocator;
}

int BuildDecodeTable(const uint8_t* lengths, int count, int simple, const uint16_t* base,
                     const uint8_t* extra, int width, DecodeTable& table) {
  assert(count > 0 && count <= 288 && width >= 1 && width <= kMaxCodeBits);
  int cnt[kMaxCodeBits + 1] = {};
  for (int i = 0; i < count; ++i) {
    if (lengths[i] > kMaxCodeBits) return kBuildBad;
    ++cnt[lengths[i]];
  }
  cnt[0] = 0;
  int maxLen = kMaxCodeBits;
  while (maxLen > 0 && cnt[maxLen] == 0) --maxLen;
  int minLen = 1;
  while (minLen < maxLen && cnt[minLen] == 0) ++minLen;

  // Kraft sum: more codes than bit patterns is over-subscribed; fewer leaves patterns unused.
  int left = 1;
  for (int l = 1; l <= kMaxCodeBits; ++l) {
    left = (left << 1) - cnt[l];
    if (left < 0) return kBuildBad;
  }
  const int result = (left > 0 && maxLen > 1) ? kBuildIncomplete : kBuildComplete;

  int root = width;
  if (maxLen == 0) {
    root = 0;  // no codes at all: one invalid entry that every lookup finds
  } else {
    if (root > maxLen) root = maxLen;
    if (root < minLen) root = minLen;
  }

  // Symbols in canonical order: by length, then by value.
  int offset[kMaxCodeBits + 2] = {};
  for (int l = 1; l <= kMaxCodeBits; ++l) offset[l + 1] = offset[l] + cnt[l];
  uint16_t sorted[288];
  for (int i = 0; i < count; ++i)
    if (lengths[i] != 0) sorted[offset[lengths[i]]++] = uint16_t(i);
  int total = 0;
  for (int l = 1; l <= kMaxCodeBits; ++l) total += cnt[l];

  uint32_t size = 1u << root;
  if (total > 0) {
    size = Place(lengths, sorted, total, cnt, maxLen, root, simple, base, extra, nullptr);
    if (size == 0) return kBuildBad;
  }
  if (size > table.Capacity) {
    uint32_t* entries = g_allocator(size);
    if (!entries) {
      table.Entries.reset();
      table.Capacity = 0;
      table.Size = 0;
      toolkit::MessageBox("*** inflate out of memory ***", "Error", toolkit::PlainButtons::OK);
      return kBuildNoMemory;
    }
    table.Entries.reset(entries);
    table.Capacity = size;
  }
  uint32_t* t = table.Entries.get();
  for (uint32_t j = 0; j < (1u << root); ++j) t[j] = kEntryInvalid;
  if (total > 0) Place(lengths, sorted, total, cnt, maxLen, root, simple, base, extra, t);
  table.Size = size;
  table.Width = root;
  return result;
}

}  // namespace decode
