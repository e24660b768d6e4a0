// Every fuzz target over the good files it starts from and over every finding kept in
// tests/data/fuzz/<target>/: a finding fixed once stays fixed. A target aborts on a broken promise
// (its output names it); a crash, a leak or undefined behaviour stops the program under the
// sanitizers; an internal error, or a block of memory above the fuzzing's limit, is a failure naming
// the file.
#include <glob.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/ostrel_fstream.h"
#include "platform/messages/msg_internal_error.h"
#include "tests/support/largest_allocation.h"

#define FUZZ_TARGET(name, seeds) extern "C" int korvan_fuzz_##name(const uint8_t* data, size_t size);
#include "fuzz/fuzz_targets.def"
#undef FUZZ_TARGET

namespace {

struct TARGET {
  const char* name;
  const char* seeds;
  int (*run)(const uint8_t*, size_t);
};

const TARGET k_targets[] = {
#define FUZZ_TARGET(name, seeds) {#name, seeds, korvan_fuzz_##name},
#include "fuzz/fuzz_targets.def"
#undef FUZZ_TARGET
};

// The largest single block a target may ask for, as `make fuzz` runs them (-malloc_limit_mb).
constexpr size_t k_largest_block = size_t{64} << 20;

// The seed files (shell patterns under the source tree) and the kept findings, sorted.
std::vector<std::string> inputs_of(const TARGET& target) {
  const std::string root = KORVAN_SOURCE_DIR;
  std::vector<std::string> files;
  std::istringstream patterns(target.seeds);
  std::string pattern;
  while (patterns >> pattern) {
    glob_t found{};
    if (::glob((root + "/" + pattern).c_str(), 0, nullptr, &found) == 0) {
      for (size_t i = 0; i < found.gl_pathc; ++i) files.emplace_back(found.gl_pathv[i]);
    }
    ::globfree(&found);
  }
  const std::filesystem::path findings = std::filesystem::path(root) / "tests/data/fuzz" / target.name;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(findings, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// One target's inputs are run in parts of at most this many files, every part its own case, so that
// the suite's shards share a target with many seeds (the netlist targets run every query under every
// family) rather than one shard taking it whole.
constexpr size_t k_files_per_part = 32;

struct PART {
  const TARGET* target;
  size_t index;
  size_t count;
};

void PrintTo(const PART& part, std::ostream* out) {
  *out << part.target->name << " part " << part.index + 1 << " of " << part.count;
}

std::vector<PART> parts_of_targets() {
  std::vector<PART> parts;
  for (const TARGET& target : k_targets) {
    const size_t files = inputs_of(target).size();
    const size_t count = std::max<size_t>(1, (files + k_files_per_part - 1) / k_files_per_part);
    for (size_t index = 0; index < count; ++index) parts.push_back({&target, index, count});
  }
  return parts;
}

class FuzzCorpus : public ::testing::TestWithParam<PART> {};

TEST_P(FuzzCorpus, EveryKeptInputPasses) {
  const PART& part = GetParam();
  const TARGET& target = *part.target;
  const std::vector<std::string> files = inputs_of(target);
  // A pattern that matches nothing would silently stop checking: every target has an input.
  EXPECT_FALSE(files.empty()) << "no seed and no finding for " << target.name;
  for (size_t i = part.index; i < files.size(); i += part.count) {
    const std::string& file = files[i];
    SCOPED_TRACE(file);
    std::string bytes;
    ASSERT_TRUE(platform::read_file_text(file, &bytes));
    const platform::test::LARGEST_ALLOCATION largest_block;
    try {
      target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const platform::internal_error& e) {
      ADD_FAILURE() << "internal error: " << e.text();
    }
    // The fuzzing's own bound (scripts/fuzz.sh): a reader allocates for what its input holds, never
    // for a size the input merely declares.
    EXPECT_LE(largest_block.bytes(), k_largest_block) << "one block of " << largest_block.bytes() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzCorpus, ::testing::ValuesIn(parts_of_targets()),
                         [](const ::testing::TestParamInfo<PART>& info) {
                           std::string name = info.param.target->name;
                           if (info.param.count > 1) {
                             name += "_part" + std::to_string(info.param.index + 1) + "of" +
                                     std::to_string(info.param.count);
                           }
                           return name;
                         });

}  // namespace
