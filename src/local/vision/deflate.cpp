#include "local/vision/deflate.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include <libdeflate.h>

namespace olvy_os::local::vision {
namespace {

static_assert(std::endian::native == std::endian::little,
              "bits and bytes are stored in memory order");

constexpr std::size_t max_match = 258;
constexpr std::size_t min_match = 4;  // shorter repeats cost more than their literals
constexpr std::size_t max_distance = 32768;
constexpr std::size_t max_stored = 65535;
// Symbols per block: enough that the code tables' cost is small, few enough
// that the codes follow the picture's regions.
constexpr std::size_t block_symbols = 1 << 15;

constexpr int literal_codes = 286;
constexpr int distance_codes = 30;
constexpr int length_codes = 19;
constexpr int end_of_block = 256;
constexpr int max_code_bits = 15;
constexpr int max_length_code_bits = 7;

constexpr std::array<std::uint16_t, 29> length_base{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                    15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                    67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> length_extra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> distance_base{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> distance_extra{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                      4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                      9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<std::uint8_t, 19> length_code_order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                         11, 4,  12, 3, 13, 2, 14, 1, 15};

// The length symbol (index into the tables above) of every match length.
constexpr std::array<std::uint8_t, max_match + 1> length_symbols = [] {
  std::array<std::uint8_t, max_match + 1> symbols{};
  for (std::size_t length = 3; length <= max_match; ++length) {
    std::size_t code = 0;
    while (code + 1 < length_base.size() && length_base[code + 1] <= length) ++code;
    symbols[length] = static_cast<std::uint8_t>(code);
  }
  return symbols;
}();

int distance_symbol(std::size_t distance) {
  int code = 0;
  while (code + 1 < distance_codes && distance_base[code + 1] <= distance) ++code;
  return code;
}

// Appends bits, least significant first, as deflate wants them. Bits are
// gathered in a word and whole bytes stored after each code or group of
// codes; the store writes 8 bytes, so the output has that much room past its
// end.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* out) : out_(out) {}
  // Up to 49 bits between flushes.
  void add(std::uint64_t value, int count) {
    bits_ |= value << count_;
    count_ += count;
  }
  void flush() {
    std::memcpy(out_ + at_, &bits_, 8);
    const int whole = count_ & ~7;
    at_ += static_cast<std::size_t>(whole >> 3);
    bits_ = whole == 64 ? 0 : bits_ >> whole;
    count_ -= whole;
  }
  void put(std::uint64_t value, int count) {
    add(value, count);
    flush();
  }
  void align() {
    flush();
    if (count_ > 0) ++at_;  // the flush stored the partial byte, zero-padded
    bits_ = 0;
    count_ = 0;
  }
  void bytes(const std::uint8_t* data, std::size_t size) {
    std::memcpy(out_ + at_, data, size);
    at_ += size;
  }
  std::size_t written() const { return at_; }

 private:
  std::uint8_t* out_;
  std::size_t at_ = 0;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

// Code lengths of at most `limit` bits for `count` symbols of the given
// frequencies: a Huffman tree, then the lengths past the limit folded back in
// while the code stays complete. Unused symbols get 0.
void code_lengths(const std::uint32_t* freq, int count, int limit, std::uint8_t* lengths) {
  std::fill(lengths, lengths + count, 0);
  std::array<std::uint16_t, literal_codes> symbols{};
  int used = 0;
  for (int s = 0; s < count; ++s) {
    if (freq[s] != 0) symbols[used++] = static_cast<std::uint16_t>(s);
  }
  if (used == 0) return;
  if (used == 1) {
    lengths[symbols[0]] = 1;
    return;
  }
  std::sort(symbols.begin(), symbols.begin() + used, [freq](std::uint16_t a, std::uint16_t b) {
    return freq[a] != freq[b] ? freq[a] < freq[b] : a < b;
  });
  // Leaves 0..used-1 in rising weight; merged nodes follow, in rising weight too.
  std::array<std::uint64_t, 2 * literal_codes> weight{};
  std::array<std::uint16_t, 2 * literal_codes> parent{};
  for (int i = 0; i < used; ++i) weight[i] = freq[symbols[i]];
  int leaf = 0;
  int merged = used;
  int next = used;
  const auto smallest = [&]() {
    if (leaf < used && (merged >= next || weight[leaf] <= weight[merged])) return leaf++;
    return merged++;
  };
  while (next < 2 * used - 1) {
    const int a = smallest();
    const int b = smallest();
    weight[next] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<std::uint16_t>(next);
    ++next;
  }
  std::array<std::uint16_t, 2 * literal_codes> depth{};
  std::array<int, 64> per_length{};
  for (int node = 2 * used - 3; node >= 0; --node) {
    depth[node] = static_cast<std::uint16_t>(depth[parent[node]] + 1);
    if (node < used) ++per_length[std::min<int>(depth[node], limit)];
  }
  // Folding deep leaves up to the limit over-fills the code; each round takes
  // one code from the limit and splits a shorter one, one unit less in all.
  std::uint64_t total = 0;
  for (int length = 1; length <= limit; ++length) {
    total += static_cast<std::uint64_t>(per_length[length]) << (limit - length);
  }
  while (total > (std::uint64_t{1} << limit)) {
    --per_length[limit];
    for (int length = limit - 1; length > 0; --length) {
      if (per_length[length] != 0) {
        --per_length[length];
        per_length[length + 1] += 2;
        break;
      }
    }
    --total;
  }
  // The rarest symbols take the longest codes.
  int at = 0;
  for (int length = limit; length > 0; --length) {
    for (int n = 0; n < per_length[length]; ++n)
      lengths[symbols[at++]] = static_cast<std::uint8_t>(length);
  }
}

// Canonical codes for the lengths, bit-reversed for the writer.
void canonical_codes(const std::uint8_t* lengths, int count, std::uint16_t* codes) {
  std::array<std::uint16_t, max_code_bits + 2> per_length{};
  for (int s = 0; s < count; ++s) ++per_length[lengths[s]];
  per_length[0] = 0;
  std::array<std::uint16_t, max_code_bits + 2> next{};
  std::uint16_t code = 0;
  for (int bits = 1; bits <= max_code_bits; ++bits) {
    code = static_cast<std::uint16_t>((code + per_length[bits - 1]) << 1);
    next[bits] = code;
  }
  for (int s = 0; s < count; ++s) {
    const int bits = lengths[s];
    if (bits == 0) continue;
    std::uint16_t value = next[bits]++;
    std::uint16_t reversed = 0;
    for (int i = 0; i < bits; ++i) {
      reversed = static_cast<std::uint16_t>((reversed << 1) | (value & 1));
      value >>= 1;
    }
    codes[s] = reversed;
  }
}

// A run of literal bytes (its length), or a match packed as
// 1 << 31 | length << 18 | distance symbol << 13 | distance extra bits.
using Item = std::uint32_t;
constexpr Item match_flag = 0x8000'0000u;

class Encoder {
 public:
  Encoder(std::span<const std::uint8_t> in, std::uint8_t* out) : in_(in), writer_(out) {
    items_.reserve(block_symbols + 8);
  }

  // The bytes from `at` on, `count` of them, as literals.
  void literals(std::size_t at, std::size_t count) {
    if (count == 0) return;
    items_.push_back(static_cast<Item>(count));
    symbols_ += count;
    // Four tables, so counting neighbouring bytes never waits on one counter.
    const std::uint8_t* p = in_.data() + at;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
      ++byte_freq_[0][p[i]];
      ++byte_freq_[1][p[i + 1]];
      ++byte_freq_[2][p[i + 2]];
      ++byte_freq_[3][p[i + 3]];
    }
    for (; i < count; ++i) ++byte_freq_[0][p[i]];
  }
  // `symbol` is `distance_symbol(distance)`, worked out once per distance.
  void match(std::size_t length, std::size_t distance, int symbol) {
    items_.push_back(match_flag | static_cast<Item>(length << 18) |
                     static_cast<Item>(symbol << 13) |
                     static_cast<Item>(distance - distance_base[symbol]));
    ++symbols_;
    ++literal_freq_[257 + length_symbols[length]];
    ++distance_freq_[symbol];
  }
  // Whether a block is due, with `waiting` literals not yet handed over.
  bool full(std::size_t waiting) const { return symbols_ + waiting >= block_symbols; }

  // Writes the symbols since the last block, which cover the input up to `end`.
  void block(std::size_t end, bool final) {
    for (int b = 0; b < 256; ++b) {
      literal_freq_[b] = byte_freq_[0][b] + byte_freq_[1][b] + byte_freq_[2][b] + byte_freq_[3][b];
    }
    ++literal_freq_[end_of_block];
    // Two codes at least in each table, so no decoder sees a one-code table.
    if (std::count_if(literal_freq_.begin(), literal_freq_.end(), [](auto f) { return f; }) < 2) {
      ++literal_freq_[0];
    }
    if (std::count_if(distance_freq_.begin(), distance_freq_.end(), [](auto f) { return f; }) < 2) {
      ++distance_freq_[0];
      ++distance_freq_[1];
    }
    std::array<std::uint8_t, literal_codes> literal_lengths{};
    std::array<std::uint8_t, distance_codes> distance_lengths{};
    code_lengths(literal_freq_.data(), literal_codes, max_code_bits, literal_lengths.data());
    code_lengths(distance_freq_.data(), distance_codes, max_code_bits, distance_lengths.data());

    int hlit = literal_codes;
    while (hlit > 257 && literal_lengths[hlit - 1] == 0) --hlit;
    int hdist = distance_codes;
    while (hdist > 1 && distance_lengths[hdist - 1] == 0) --hdist;
    std::vector<std::uint8_t> sequence(literal_lengths.begin(), literal_lengths.begin() + hlit);
    sequence.insert(sequence.end(), distance_lengths.begin(), distance_lengths.begin() + hdist);
    // The lengths as run-length symbols: value, extra bits.
    std::vector<std::pair<std::uint8_t, std::uint8_t>> runs;
    std::array<std::uint32_t, length_codes> run_freq{};
    for (std::size_t i = 0; i < sequence.size();) {
      const std::uint8_t value = sequence[i];
      std::size_t run = 1;
      while (i + run < sequence.size() && sequence[i + run] == value) ++run;
      i += run;
      const auto emit = [&](std::uint8_t symbol, std::uint8_t extra) {
        runs.emplace_back(symbol, extra);
        ++run_freq[symbol];
      };
      if (value == 0) {
        while (run >= 11) {
          const std::size_t n = std::min<std::size_t>(run, 138);
          emit(18, static_cast<std::uint8_t>(n - 11));
          run -= n;
        }
        if (run >= 3) {
          emit(17, static_cast<std::uint8_t>(run - 3));
          run = 0;
        }
      } else {
        emit(value, 0);
        --run;
        while (run >= 3) {
          const std::size_t n = std::min<std::size_t>(run, 6);
          emit(16, static_cast<std::uint8_t>(n - 3));
          run -= n;
        }
      }
      for (; run > 0; --run) emit(value, 0);
    }
    std::array<std::uint8_t, length_codes> run_lengths{};
    code_lengths(run_freq.data(), length_codes, max_length_code_bits, run_lengths.data());
    int hclen = length_codes;
    while (hclen > 4 && run_lengths[length_code_order[hclen - 1]] == 0) --hclen;

    // The block's size coded, against stored as it is.
    std::uint64_t coded = 3 + 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(hclen);
    for (const auto& [symbol, extra] : runs) {
      coded += run_lengths[symbol] + (symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0);
    }
    for (int s = 0; s < literal_codes; ++s) {
      const std::uint64_t extra = s > 256 ? length_extra[s - 257] : 0;
      coded += literal_freq_[s] * (literal_lengths[s] + extra);
    }
    for (int s = 0; s < distance_codes; ++s) {
      coded +=
          distance_freq_[s] * static_cast<std::uint64_t>(distance_lengths[s] + distance_extra[s]);
    }
    const std::size_t raw = end - start_;
    const std::uint64_t stored = (raw / max_stored + 1) * (5 * 8 + 3 + 7) + raw * 8;

    if (stored < coded) {
      stored_block(end, final);
    } else {
      std::array<std::uint16_t, literal_codes> literal{};
      std::array<std::uint16_t, distance_codes> distance{};
      std::array<std::uint16_t, length_codes> run{};
      canonical_codes(literal_lengths.data(), literal_codes, literal.data());
      canonical_codes(distance_lengths.data(), distance_codes, distance.data());
      canonical_codes(run_lengths.data(), length_codes, run.data());
      writer_.put(final ? 1 : 0, 1);
      writer_.put(2, 2);  // dynamic codes
      writer_.put(static_cast<std::uint32_t>(hlit - 257), 5);
      writer_.put(static_cast<std::uint32_t>(hdist - 1), 5);
      writer_.put(static_cast<std::uint32_t>(hclen - 4), 4);
      for (int i = 0; i < hclen; ++i) writer_.put(run_lengths[length_code_order[i]], 3);
      for (const auto& [symbol, extra] : runs) {
        writer_.put(run[symbol], run_lengths[symbol]);
        if (symbol >= 16) writer_.put(extra, symbol == 16 ? 2 : symbol == 17 ? 3 : 7);
      }
      std::array<std::uint32_t, 256> byte_code{};  // code | length << 16
      for (int b = 0; b < 256; ++b) {
        byte_code[b] = literal[b] | static_cast<std::uint32_t>(literal_lengths[b]) << 16;
      }
      const std::uint8_t* data = in_.data() + start_;
      BitWriter writer = writer_;  // in registers for the loop
      for (const Item item : items_) {
        if ((item & match_flag) == 0) {
          // Three literals of at most 15 bits fit between flushes.
          const std::uint8_t* end_of_run = data + item;
          for (; data + 3 <= end_of_run; data += 3) {
            for (int i = 0; i < 3; ++i) {
              const std::uint32_t code = byte_code[data[i]];
              writer.add(code & 0xFFFF, static_cast<int>(code >> 16));
            }
            writer.flush();
          }
          for (; data < end_of_run; ++data) {
            const std::uint32_t code = byte_code[*data];
            writer.put(code & 0xFFFF, static_cast<int>(code >> 16));
          }
          continue;
        }
        const std::size_t length = (item >> 18) & 0x1FF;
        const int d = static_cast<int>((item >> 13) & 0x1F);
        const int l = length_symbols[length];
        writer.add(literal[257 + l], literal_lengths[257 + l]);
        writer.add(length - length_base[l], length_extra[l]);
        writer.add(distance[d], distance_lengths[d]);
        writer.add(item & 0x1FFF, distance_extra[d]);
        writer.flush();
        data += length;
      }
      writer_ = writer;
      writer_.put(literal[end_of_block], literal_lengths[end_of_block]);
    }
    items_.clear();
    symbols_ = 0;
    for (auto& table : byte_freq_) table.fill(0);
    literal_freq_.fill(0);
    distance_freq_.fill(0);
    start_ = end;
  }

  BitWriter& writer() { return writer_; }

 private:
  void stored_block(std::size_t end, bool final) {
    std::size_t at = start_;
    do {
      const std::size_t n = std::min(max_stored, end - at);
      const bool last = at + n == end;
      writer_.put(final && last ? 1 : 0, 1);
      writer_.put(0, 2);  // stored
      writer_.align();
      writer_.put(static_cast<std::uint32_t>(n), 16);
      writer_.put(static_cast<std::uint32_t>(~n & 0xFFFF), 16);
      writer_.align();
      writer_.bytes(in_.data() + at, n);
      at += n;
    } while (at < end);
  }

  std::span<const std::uint8_t> in_;
  BitWriter writer_;
  std::vector<Item> items_;
  std::size_t symbols_ = 0;
  std::array<std::array<std::uint32_t, 256>, 4> byte_freq_{};
  std::array<std::uint32_t, literal_codes> literal_freq_{};
  std::array<std::uint32_t, distance_codes> distance_freq_{};
  std::size_t start_ = 0;
};

std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

// How far the bytes at `a` repeat those at `b`, up to `limit`.
std::size_t common_length(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  std::size_t n = 0;
  while (n + 8 <= limit) {
    std::uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

std::size_t zlib_pixels_bound(std::size_t size) {
  // Every block at worst stored; blocks end at most once per symbol limit.
  const std::size_t blocks = size / block_symbols + 2;
  return size + (size / max_stored + blocks) * 8 + 2 + 4 + 32;
}

std::size_t zlib_pixels(std::span<const std::uint8_t> in, std::size_t stride, std::uint8_t* out) {
  out[0] = 0x78;  // deflate, 32 KiB window
  out[1] = 0x01;  // fastest compression; header check
  Encoder encoder(in, out + 2);
  const std::uint8_t* data = in.data();
  const std::size_t size = in.size();
  const std::size_t up = stride;
  const bool look_up = up <= max_distance;
  const int left_symbol = distance_symbol(4);
  const int up_symbol = look_up ? distance_symbol(up) : 0;
  std::size_t at = 0;
  std::size_t pending = 0;  // where the literals not yet handed over start
  while (at + min_match <= size) {
    if (encoder.full(at - pending)) {
      encoder.literals(pending, at - pending);
      pending = at;
      encoder.block(at, false);
    }
    const std::uint32_t here = load32(data + at);
    const std::size_t limit = std::min(max_match, size - at);
    std::size_t length = 0;
    std::size_t distance = 0;
    int symbol = 0;
    if (at >= 4 && load32(data + at - 4) == here) {
      length = common_length(data + at, data + at - 4, limit);
      distance = 4;
      symbol = left_symbol;
    }
    if (look_up && length < limit && at >= up && load32(data + at - up) == here) {
      const std::size_t above = common_length(data + at, data + at - up, limit);
      if (above > length) {
        length = above;
        distance = up;
        symbol = up_symbol;
      }
    }
    if (length >= min_match) {
      encoder.literals(pending, at - pending);
      encoder.match(length, distance, symbol);
      at += length;
      pending = at;
    } else {
      at += 4;
    }
  }
  encoder.literals(pending, size - pending);
  encoder.block(size, true);
  BitWriter& writer = encoder.writer();
  writer.align();
  const std::uint32_t check = libdeflate_adler32(1, data, size);
  const std::uint8_t trailer[4] = {
      static_cast<std::uint8_t>(check >> 24), static_cast<std::uint8_t>(check >> 16),
      static_cast<std::uint8_t>(check >> 8), static_cast<std::uint8_t>(check)};
  writer.bytes(trailer, 4);
  return 2 + writer.written();
}

}  // namespace olvy_os::local::vision
