// Memory-initialization file benchmarks: parsing ~1 MB MIF texts (BIN data with a comment per line,
// dense HEX data) and a ~1 MB ':'-record HEX text, in bytes per second; and reading 100 such files.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/base/ostrel_fstream.h"
#include "platform/netlist/cdb_mem_init_file.h"

namespace {

// A fixed pseudo-random sequence, so every run parses the same text.
struct SEQUENCE {
  uint64_t state = 0x9E3779B97F4A7C15u;
  uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
};

// DEPTH 10240, WIDTH 20, DATA_RADIX BIN, ADDRESS_RADIX DEC, a trailing comment on each line (~1 MB).
std::string make_mif_bin() {
  constexpr unsigned k_depth = 10240;
  constexpr unsigned k_width = 20;
  std::string text =
      "-- Benchmark memory, binary data\nWIDTH=20;\nDEPTH=10240;\nADDRESS_RADIX=DEC;\nDATA_RADIX=BIN;\n"
      "CONTENT BEGIN\n";
  SEQUENCE seq;
  for (unsigned a = 0; a < k_depth; ++a) {
    text += '\t';
    text += std::to_string(a);
    text += "\t:\t";
    const uint64_t v = seq.next();
    for (unsigned b = k_width; b-- > 0;) text += ((v >> b) & 1u) != 0 ? '1' : '0';
    text += ";\t-- coefficient row ";
    text += std::to_string(a);
    text += ", generated for the filter table benchmark run\n";
  }
  text += "END;\n";
  return text;
}

// WIDTH 32, HEX data and addresses, one short entry per line (~1 MB).
std::string make_mif_hex() {
  constexpr unsigned k_depth = 65536;
  std::string text = "WIDTH=32;\nDEPTH=65536;\nADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\nCONTENT BEGIN\n";
  SEQUENCE seq;
  char line[64];
  for (unsigned a = 0; a < k_depth; ++a) {
    std::snprintf(line, sizeof line, "  %04X : %08X;\n", a, static_cast<unsigned>(seq.next()));
    text += line;
  }
  text += "END;\n";
  return text;
}

constexpr unsigned k_hex_width = 32;
constexpr unsigned k_hex_depth = 96 * 1024;

std::string hex_record(unsigned type, unsigned address, const uint8_t* data, unsigned count) {
  char buf[16];
  unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
  std::string r = ":";
  std::snprintf(buf, sizeof buf, "%02X%04X%02X", count, address & 0xFFFF, type);
  r += buf;
  for (unsigned i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", data[i]);
    r += buf;
    sum += data[i];
  }
  std::snprintf(buf, sizeof buf, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
  return r + buf;
}

// WIDTH 32 (4 bytes a word), 4 words a record, an extended linear address record every 64K words
// (~1 MB).
std::string make_hex() {
  std::string text;
  SEQUENCE seq;
  for (unsigned a = 0; a < k_hex_depth; a += 4) {
    if (a % 65536 == 0) {
      const uint8_t base[2] = {static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16)};
      text += hex_record(4, 0, base, 2);
    }
    uint8_t data[16];
    for (uint8_t& d : data) d = static_cast<uint8_t>(seq.next());
    text += hex_record(0, a & 0xFFFF, data, 16);
  }
  text += ":00000001FF\n";
  return text;
}

const std::string& mif_bin_text() {
  static const std::string text = make_mif_bin();
  return text;
}
const std::string& mif_hex_text() {
  static const std::string text = make_mif_hex();
  return text;
}
const std::string& hex_text() {
  static const std::string text = make_hex();
  return text;
}

// Parses `text` with `parse(text, contents, error)` once per iteration.
template <class PARSE>
void parse_loop(benchmark::State& state, const std::string& text, PARSE parse) {
  for (auto _ : state) {
    platform::CDB_MEM_CONTENTS contents;
    std::string error;
    if (!parse(text, &contents, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(contents.words.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}

// The memory the MIF texts initialize: as wide and as deep as the larger of them.
constexpr unsigned k_mif_memory_width = 32;
constexpr unsigned k_mif_memory_depth = 65536;

bool parse_mif(const std::string& text, platform::CDB_MEM_CONTENTS* contents, std::string* error) {
  return platform::cdb_parse_mif(text, "bench.mif", k_mif_memory_width, k_mif_memory_depth, contents, error);
}

void BM_parse_mif_bin(benchmark::State& state) {
  parse_loop(state, mif_bin_text(), parse_mif);
}
BENCHMARK(BM_parse_mif_bin)->Unit(benchmark::kMillisecond);

void BM_parse_mif_hex(benchmark::State& state) {
  parse_loop(state, mif_hex_text(), parse_mif);
}
BENCHMARK(BM_parse_mif_hex)->Unit(benchmark::kMillisecond);

void BM_parse_hex(benchmark::State& state) {
  parse_loop(state, hex_text(),
             [](const std::string& text, platform::CDB_MEM_CONTENTS* contents, std::string* error) {
               return platform::cdb_parse_hex(text, "bench.hex", k_hex_width, k_hex_depth, contents, error);
             });
}
BENCHMARK(BM_parse_hex)->Unit(benchmark::kMillisecond);

// The update of 100 RAM atoms from 100 files of ~1 MB each (half MIF, half HEX), read from disk.
void BM_read_100_files(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_mem_init_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string mif = (dir / "m.mif").string();
  const std::string hex = (dir / "m.hex").string();
  std::string error;
  if (!platform::write_file_atomic(mif, mif_bin_text(), &error) ||
      !platform::write_file_atomic(hex, hex_text(), &error)) {
    state.SkipWithError(error.c_str());
    std::filesystem::remove_all(dir);
    return;
  }
  for (auto _ : state) {
    for (unsigned i = 0; i < 100; ++i) {
      platform::CDB_MEM_CONTENTS contents;
      const bool ok =
          i % 2 == 0 ? platform::cdb_read_mem_init_file(mif, k_mif_memory_width, k_mif_memory_depth,
                                                        &contents, &error)
                     : platform::cdb_read_mem_init_file(hex, k_hex_width, k_hex_depth, &contents, &error);
      if (!ok) state.SkipWithError(error.c_str());
      benchmark::DoNotOptimize(contents.words.data());
    }
  }
  state.SetBytesProcessed(
      static_cast<int64_t>((mif_bin_text().size() + hex_text().size()) * 50 * state.iterations()));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_read_100_files)->Unit(benchmark::kMillisecond);

}  // namespace
