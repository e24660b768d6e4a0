// gen_device --pma-family: writes the transceiver PMA rule file of a family (docs/formats.md,
// "Transceiver PMA rule files"): the silicon revisions of its transceivers, the fastest PMA data
// rate of each transceiver speed grade, and the power-mode rules of the receive and transmit paths.
//
//   gen_device --pma-family DRAVON --out dravon.pma.json
//
// The output depends only on the family. Up to the low-power limit a path may run in any power
// mode, up to the medium-power limit in the medium or high-performance mode, above it only in the
// high-performance mode, which also needs a GT-capable receive channel; no rule covers a rate above
// the speed grade's fastest. PCIe Gen3 has no low-power mode; a short-reach link runs in the low-
// power mode up to the medium-power limit.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/ostrel_fstream.h"

namespace {

struct PMA_FAMILY_PROFILE {
  const char* family;
  int64_t low_mbps;  // the fastest low-power rate
  int64_t mid_mbps;  // the fastest medium-power rate
  std::vector<std::pair<int, int64_t>> grades;  // transceiver speed grade, fastest rate (Mbps)
  std::vector<std::pair<int, int>> revisions;   // silicon revision, device
};

// The Dravon generation (Dravon and Tavik 10 GX) shares one revision table.
const std::vector<std::pair<int, int>> k_dravon_revisions = {{107, 961}, {108, 964}, {111, 952}, {109, 949},
                                                            {112, 938}, {113, 967}, {114, 970}, {115, 979}};

const PMA_FAMILY_PROFILE k_profiles[] = {
    {"DRAVON", 11300, 17400, {{1, 17400}, {2, 14100}, {3, 12500}, {4, 10312}, {5, 6250}}, k_dravon_revisions},
    {"TAVIK10GX", 11300, 17400, {{1, 17400}, {2, 14100}, {3, 12500}}, k_dravon_revisions},
    {"PELGAR", 15000, 25800, {{1, 28300}, {2, 25800}, {3, 17400}, {4, 12500}}, {{25, 801}, {22, 852}}},
};

std::string texts(const std::vector<std::string>& items) {
  std::string t = "[";
  for (size_t i = 0; i < items.size(); ++i) t += (i ? ", \"" : "\"") + items[i] + "\"";
  return t + "]";
}

// The speed-grade texts of a transceiver speed grade: extended and industrial, and the low-power
// extended grades of 3 and 4.
std::vector<std::string> grade_texts(int grade) {
  std::vector<std::string> t = {"e" + std::to_string(grade), "i" + std::to_string(grade)};
  if (grade == 3 || grade == 4) t.push_back("e" + std::to_string(grade) + "l");
  return t;
}

std::string row(const std::vector<std::pair<std::string, std::vector<std::string>>>& when, int64_t low_bps,
                int64_t high_bps, const std::string& parameter, const std::vector<std::string>& legal) {
  std::string t = "{\"when\": {";
  for (size_t i = 0; i < when.size(); ++i) t += (i ? ", \"" : "\"") + when[i].first + "\": " + texts(when[i].second);
  t += "}, \"range\": {\"datarate_bps\": [" + std::to_string(low_bps) + ", " + std::to_string(high_bps) + "]}";
  return t + ", \"legal\": {\"" + parameter + "\": " + texts(legal) + "}}";
}

std::string block_text(const PMA_FAMILY_PROFILE& f, const char* side) {
  const std::string s(side);
  const std::vector<std::string> all_modes = {"basic_" + s, "pcie_gen1_" + s, "pcie_gen2_" + s, "pcie_gen3_" + s,
                                              "qpi_" + s};
  const std::vector<std::string> low_modes = {"basic_" + s, "pcie_gen1_" + s, "pcie_gen2_" + s, "qpi_" + s};
  constexpr int64_t k_mega = 1'000'000;
  std::vector<std::string> rows;
  for (const auto& [grade, max_mbps] : f.grades) {
    const std::vector<std::string> g = grade_texts(grade);
    const int64_t top = max_mbps * k_mega;
    const int64_t low = std::min(f.low_mbps, max_mbps) * k_mega;
    const int64_t mid = std::min(f.mid_mbps, max_mbps) * k_mega;
    rows.push_back(row({{"prot_mode", low_modes}, {"speed_grade", g}}, 0, low, "power_mode", {"LOW_POWER"}));
    if (mid > low) {
      rows.push_back(row({{"prot_mode", low_modes}, {"speed_grade", g}, {"link", {"sr"}}}, low + 1, mid, "power_mode",
                         {"LOW_POWER"}));
    }
    rows.push_back(row({{"prot_mode", all_modes}, {"speed_grade", g}}, 0, mid, "power_mode", {"MID_POWER"}));
    rows.push_back(row({{"prot_mode", all_modes}, {"speed_grade", g}}, 0, top, "power_mode", {"HIGH_PERF"}));
    if (s == "rx") {
      rows.push_back(row({{"speed_grade", g}}, 0, mid, "xcdr_deser.xcdr.requires_gt_capable_channel", {"FALSE"}));
      if (top > mid) {
        rows.push_back(
            row({{"speed_grade", g}}, mid + 1, top, "xcdr_deser.xcdr.requires_gt_capable_channel", {"TRUE"}));
      }
    }
  }
  std::string t = "    \"pm_" + s + "_path\": [";
  for (size_t i = 0; i < rows.size(); ++i) t += (i ? ",\n      " : "\n      ") + rows[i];
  return t + "]";
}

}  // namespace

// The transceiver PMA rule file of `family`; empty for a family without transceiver PMA rules.
std::string gen_pma_rule_text(std::string_view family) {
  for (const PMA_FAMILY_PROFILE& f : k_profiles) {
    if (family != f.family) continue;
    std::string t = "{\n\"format\": \"korvan-pma-rules\",\n\"version\": 1,\n\"family\": \"" + std::string(f.family) +
                    "\",\n\"silicon_revisions\": [";
    for (size_t i = 0; i < f.revisions.size(); ++i) {
      t += (i ? ", [" : "[") + std::to_string(f.revisions[i].first) + ", " + std::to_string(f.revisions[i].second) + "]";
    }
    t += "],\n\"speed_grades\": [";
    for (size_t i = 0; i < f.grades.size(); ++i) {
      t += (i ? ",\n  " : "\n  ") + std::string("{\"grade\": ") + std::to_string(f.grades[i].first) +
           ", \"max_data_rate_mbps\": " + std::to_string(f.grades[i].second) + "}";
    }
    t += "],\n\"rule_sets\": [\n  {\"name\": \"s3_default\",\n   \"blocks\": {\n";
    t += block_text(f, "rx") + ",\n" + block_text(f, "tx") + "\n   }}\n]\n}\n";
    return t;
  }
  return std::string();
}

int gen_pma_rule_main(int argc, char** argv) {
  std::string family;
  std::string out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--pma-family") {
      family = argv[i + 1];
    } else if (arg == "--out") {
      out = argv[i + 1];
    } else {
      family.clear();
      break;
    }
  }
  const std::string text = gen_pma_rule_text(family);
  if (text.empty() || out.empty() || argc % 2 == 0) {
    std::fputs("usage: gen_device --pma-family FAMILY --out FILE\n"
               "       (families: DRAVON TAVIK10GX PELGAR)\n",
               stderr);
    return 2;
  }
  std::string error;
  if (!platform::write_file_atomic(out, text, &error)) {
    std::fprintf(stderr, "gen_device: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
