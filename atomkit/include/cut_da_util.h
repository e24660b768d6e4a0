// Utilities other stages share through atomkit: the per-object traits they agree on and the
// ignore-power-up query (CUT_DA_UTIL), the packed router record of eight 16-bit values
// (CUT_DA_ROUTER_UTIL), and whether a name lies inside IP the tool chain's maker authored
// (CUT_DA_IP_UTIL).
#pragma once

// Overview
//   std::vector<unsigned char> record = CUT_DA_ROUTER_UTIL::initialize();   // 16 bytes
//   CUT_DA_ROUTER_UTIL::first_iteration_pack(a, b, record.data());          // slots 0, 1
//   short v = CUT_DA_ROUTER_UTIL::get(CUT_DA_ROUTER_UTIL::FIRST_ITERATION_MIN, record.data());
//
//   CUT_DA_IP_UTIL ip;                        // keep one object for a whole job: answers are cached
//   bool inside = ip.is_norvane_ip_name(name, false);
//
//   DTRAIT::DEFINITION<CDB_ATOM_ITERM> slack = CUT_DA_UTIL::get_place_effective_net_slacks_trait_def();
//   bool ignore = CUT_DA_UTIL::has_ignore_power_up_assignment(atom);
//
// The router record (docs/formats.md, "Router record"): slot n, a signed 16-bit value, lies at byte
// offset 2n, low byte first on every host. A slot outside 0 to 7 is the internal error "slot" and
// touches nothing; a null record is the internal error "data".
//
// Threads: the record functions and the trait accessors may run on any thread (the trait table
// locks); a CUT_DA_IP_UTIL object serves one thread at a time.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/ktl_containers.h"
#include "platform/netlist/dtrait_table.h"

class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class CDB_SGATE_NODE;
class HDB_INSTANCE_NAME;

class CUT_DA_UTIL {
 public:
  CUT_DA_UTIL& operator=(const CUT_DA_UTIL&) { return *this; }
  CUT_DA_UTIL& operator=(CUT_DA_UTIL&&) noexcept { return *this; }

  // Find or create the definition of each trait in the process's trait table.
  static DTRAIT::DEFINITION<CDB_ATOM_ITERM> get_place_effective_net_slacks_trait_def();
  static DTRAIT::DEFINITION<CDB_ATOM_ITERM> get_route_delay_trait_def();
  static DTRAIT::DEFINITION<CDB_ATOM_OTERM> get_route_heap_op_trait_def();
  static DTRAIT::DEFINITION<CDB_ATOM_NODE> get_rtm_dont_touch_trait_def();
  static DTRAIT::DEFINITION<CDB_ATOM_ITERM> get_spar_criticality_trait_def();
  // Only find them: empty when nobody has created the trait yet (the table is not changed).
  static std::optional<DTRAIT::DEFINITION<CDB_ATOM_ITERM>> get_place_effective_net_slacks_trait_def_if_exists();
  static std::optional<DTRAIT::DEFINITION<CDB_ATOM_ITERM>> get_route_delay_trait_def_if_exists();
  static std::optional<DTRAIT::DEFINITION<CDB_ATOM_OTERM>> get_route_heap_op_trait_def_if_exists();
  static std::optional<DTRAIT::DEFINITION<CDB_ATOM_NODE>> get_rtm_dont_touch_trait_def_if_exists();
  static std::optional<DTRAIT::DEFINITION<CDB_ATOM_ITERM>> get_spar_criticality_trait_def_if_exists();

  // Whether the object carries the IGNORE_POWER_UP assignment (variable 684) with the value on: on
  // its own instance name, else on the differently named instance of its preferred output.
  static bool has_ignore_power_up_assignment(const CDB_ATOM_NODE* atom);
  static bool has_ignore_power_up_assignment(const CDB_SGATE_NODE* node);
  static bool has_ignore_power_up_assignment(const HDB_INSTANCE_NAME* name);

 private:
  static DCL_TRAIT_NAME get_place_effective_net_slacks_trait_name();
  static DCL_TRAIT_NAME get_route_delay_trait_name();
  static DCL_TRAIT_NAME get_route_heap_op_trait_name();
  static DCL_TRAIT_NAME get_rtm_dont_touch_trait_name();
  static DCL_TRAIT_NAME get_spar_criticality_trait_name();
};

class CUT_DA_ROUTER_UTIL {
 public:
  // The slots of the record.
  enum DELAY_INFO_TYPE : int {
    FIRST_ITERATION_MIN = 0,
    FIRST_ITERATION_MAX = 1,
    SLACK_ALLOCATION_MIN = 2,
    SLACK_ALLOCATION_MAX = 3,
    FINAL_ITERATION_LOW_MIN = 4,
    FINAL_ITERATION_LOW_MAX = 5,
    FINAL_ITERATION_MIN = 6,
    FINAL_ITERATION_MAX = 7,
  };
  static constexpr int m_byte_num = 2;
  static constexpr int k_slots = 8;
  static constexpr int k_record_bytes = k_slots * m_byte_num;
  static constexpr short max_val = 32767;
  static constexpr short min_val = -32768;

  CUT_DA_ROUTER_UTIL& operator=(const CUT_DA_ROUTER_UTIL&) { return *this; }
  CUT_DA_ROUTER_UTIL& operator=(CUT_DA_ROUTER_UTIL&&) noexcept { return *this; }

  // A new record: min_val in the even slots, max_val in the odd ones.
  static std::vector<unsigned char> initialize();
  static short get(DELAY_INFO_TYPE slot, const unsigned char* data);
  static void set(DELAY_INFO_TYPE slot, short value, unsigned char* data);
  // Slots 0 and 1.
  static void first_iteration_pack(short a, short b, unsigned char* data);
  // Slots 2 and 3.
  static void slack_allocation_pack(short a, short b, unsigned char* data);
  // (a, b, c, d) into slots 6, 7, 4, 5: the third and fourth values come first in the record.
  static void final_iteration_pack(short a, short b, short c, short d, unsigned char* data);
  // Clamped to [min_val, max_val], truncated toward zero; NaN gives 0.
  static short safe_cast_to_short(float x);
  // "Unpacking " and each slot's value followed by two blanks, on the "CUT" debug channel.
  static void dump(const unsigned char* data);

 private:
  static void initialize(unsigned char* data);
};

class CUT_DA_IP_UTIL {
 public:
  CUT_DA_IP_UTIL() = default;
  CUT_DA_IP_UTIL(const CUT_DA_IP_UTIL&) = default;
  CUT_DA_IP_UTIL& operator=(const CUT_DA_IP_UTIL&) = default;
  // The source is left with an empty cache.
  CUT_DA_IP_UTIL(CUT_DA_IP_UTIL&& other) noexcept = default;
  CUT_DA_IP_UTIL& operator=(CUT_DA_IP_UTIL&& other) noexcept = default;

  // True when the name or one of its ancestors is an IP instance whose recorded author is the
  // maker ("Norvane Corporation" or "Norvane FPGA", exactly) and whose component name is set; false
  // for null. With `verbose`, each name tested for the first time prints its IP record on the "CUT"
  // debug channel.
  bool is_norvane_ip_name(const HDB_INSTANCE_NAME* name, bool verbose);
  // How many names have a cached answer.
  size_t cached_answers() const { return m_cache.size(); }

 private:
  bool is_norvane_ip_name_helper(const HDB_INSTANCE_NAME* name, bool verbose);

  KTL_HASH_LITE<const HDB_INSTANCE_NAME*, bool> m_cache;
};
