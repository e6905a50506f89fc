// The line ends of a block are found with one vector compare, counted with
// one population count, and the two bytes after each end judged with a few
// more compares; only the block that holds the stopping point is looked at
// bit by bit. Without SSE2 the same search runs a byte at a time.

#include "mailbox/line_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelk::mail {

namespace {

constexpr char kLineEnd = '\n';
constexpr char kLowerBit = 0x20;  // ASCII letters differ from their capitals here

// Set bits, without the call a build for the oldest x86-64 makes of the
// compiler's own.
[[maybe_unused]] int Bits(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

#if defined(__SSE2__)
constexpr std::size_t kBlock = 16;
// Line ends are counted a stretch at a time in byte-wide counters, which
// hold up to 255 before they are added up.
constexpr std::size_t kStretchBlocks = 255;
constexpr std::size_t kStretch = kStretchBlocks * kBlock;

__m128i Load(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

unsigned Mask(__m128i bytes, char wanted) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(wanted))));
}

// Bits of the line ends in the 16 bytes at `at`.
unsigned LineEnds(const char* at) { return Mask(Load(at), kLineEnd); }

int64_t CountLineEnds(const char* at) {
  const __m128i wanted = _mm_set1_epi8(kLineEnd);
  __m128i counters = _mm_setzero_si128();
  for (std::size_t k = 0; k < kStretchBlocks; ++k) {
    counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(Load(at + k * kBlock), wanted));
  }
  const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
  return _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
}

// Bits of the line ends in the 16 bytes at `at` whose next line is marked;
// the two bytes after the block must be readable.
unsigned MarkedEnds(const char* at, unsigned ends) {
  const __m128i first = Load(at + 1);
  const __m128i second = Load(at + 2);
  const __m128i lower = _mm_set1_epi8(kLowerBit);
  const __m128i first_lower = _mm_or_si128(first, lower);
  const __m128i second_lower = _mm_or_si128(second, lower);
  auto pair = [](__m128i a, char x, __m128i b, char y) {
    return _mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(x)), _mm_cmpeq_epi8(b, _mm_set1_epi8(y)));
  };
  const __m128i marked = _mm_or_si128(
      pair(first, 'F', second, 'r'),
      _mm_or_si128(pair(first_lower, 's', second_lower, 't'), pair(first_lower, 'd', second_lower, 'a')));
  return ends & static_cast<unsigned>(_mm_movemask_epi8(marked));
}
#endif

// Keeps the lowest `count` set bits of `bits` (count >= 1).
uint64_t LowestBits(uint64_t bits, int64_t count) {
  uint64_t rest = bits;
  for (int64_t k = 1; k < count && rest != 0; ++k) rest &= rest - 1;
  if (rest == 0) return bits;
  const uint64_t last = rest & (~rest + 1);
  return bits & (last | (last - 1));
}

}  // namespace

bool MarkedLineStart(char first, char second) {
  const char a = static_cast<char>(first | kLowerBit);
  const char b = static_cast<char>(second | kLowerBit);
  return (first == 'F' && second == 'r') || (a == 's' && b == 't') || (a == 'd' && b == 'a');
}

PassedLines PassWholeLines(const char* data, const char* end, int64_t most, bool stop_at_marked) {
  PassedLines out;
  const std::size_t size = static_cast<std::size_t>(end - data);
  if (most <= 0) {
    out.stopped = true;
    return out;
  }
  if (stop_at_marked) {
    if (size < 2) return out;
    if (MarkedLineStart(data[0], data[1])) {
      out.stopped = true;
      return out;
    }
  }
  // Line ends before `limit` can be judged: a marked search must see the
  // two bytes after each.
  const std::size_t limit = stop_at_marked ? size - 2 : size;
  std::size_t passed_to = 0;  // one past the last line end passed
  std::size_t i = 0;
#if defined(__SSE2__)
  if (!stop_at_marked) {
    for (; i + kStretch <= limit; i += kStretch) {
      const int64_t found = CountLineEnds(data + i);
      if (out.lines + found >= most) break;  // the stopping point is in here
      out.lines += found;
    }
    if (out.lines > 0) {
      passed_to = static_cast<std::size_t>(static_cast<const char*>(::memrchr(data, kLineEnd, i)) - data) + 1;
    }
  }
  for (; i + kBlock <= limit; i += kBlock) {
    uint64_t ends = LineEnds(data + i);
    if (ends == 0) continue;
    bool stop = false;
    if (stop_at_marked) {
      if (const unsigned marked = MarkedEnds(data + i, static_cast<unsigned>(ends))) {
        ends &= (uint64_t{2} << __builtin_ctz(marked)) - 1;
        stop = true;
      }
    }
    const int64_t found = Bits(ends);
    if (out.lines + found >= most) {
      ends = LowestBits(ends, most - out.lines);
      stop = true;
    }
    out.lines += Bits(ends);
    passed_to = i + static_cast<std::size_t>(63 - __builtin_clzll(ends)) + 1;
    if (stop) {
      out.bytes = passed_to;
      out.stopped = true;
      return out;
    }
  }
#endif
  for (; i < limit; ++i) {
    if (data[i] != kLineEnd) continue;
    ++out.lines;
    passed_to = i + 1;
    if (out.lines == most || (stop_at_marked && MarkedLineStart(data[i + 1], data[i + 2]))) {
      out.stopped = true;
      break;
    }
  }
  out.bytes = passed_to;
  return out;
}

}  // namespace pelk::mail
