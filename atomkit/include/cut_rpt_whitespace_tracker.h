// The whitespace records of the last clustering (or placement estimate): per atom, the ALE halves
// left empty and why, kept deflated between uses and expanded and indexed by atom id on demand.
#pragma once

// Overview
//   The clustering stage hands its records over once; later reports read them:
//       cut_rpt_whitespace_tracker.register_whitespace_for_atoms(n, records, 0, nullptr, source);
//       ...
//       cut_rpt_whitespace_tracker.make_sure_all_data_is_live();
//       const S_CUT_RPT_WHITESPACE_ACCOUNTING_BY_KORVAN_ATOM* rec = nullptr;
//       if (cut_rpt_whitespace_tracker.get_whitespace_account_for_atom(atom, rec)) use(*rec);
//   States: empty (no records), live (records, no compressed block: registered by the placement
//   estimate), compressed (only the deflated block: registered by any other source), expanded (both,
//   after a read of a compressed tracker). Registering replaces the records; only clear() (tests) empties
//   the tracker before the library unloads.
//
//   Counts and sizes are 64-bit. Deflating and expanding run on the task scheduler, in chunks of
//   records whose deflated form does not depend on the number of threads. Records with a negative atom id are kept and summed with nothing:
//   the index skips them. The deflated block is one finished zlib stream, and expanding it must give
//   back exactly the registered bytes (internal error otherwise).
//
// Threads: one process-wide object without a lock; the report code uses it from one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class CUT_RPT_ALE_COUNT;
class CUT_RPT_ATOM_STATS;
struct CUT_ALE_UTILIZATION_STATISTICS;

// The record of one atom: 52 bytes without gaps, laid out as the stages that build arrays of it
// expect. The eleven floats count ALE halves and may be fractional.
struct S_CUT_RPT_WHITESPACE_ACCOUNTING_BY_KORVAN_ATOM {
  int32_t atom_id;
  int32_t clustering_difficulty;
  float whitespace_kind_0;
  float six_input_lut_whitespace;
  float seven_input_lut_whitespace;
  float eight_input_lut_whitespace;
  float whitespace_kind_4;
  float input_limit_whitespace;
  float lab_wide_signal_conflict_whitespace;
  float whitespace_kind_7;
  float locked_logic_whitespace;
  float recoverable_by_lut_register_packing;
  float recoverable_by_register_packing;
};
static_assert(sizeof(S_CUT_RPT_WHITESPACE_ACCOUNTING_BY_KORVAN_ATOM) == 52);

class CUT_RPT_WHITESPACE {
 public:
  using RECORD = S_CUT_RPT_WHITESPACE_ACCOUNTING_BY_KORVAN_ATOM;
  // Where registered records come from: the placement estimate keeps them uncompressed.
  enum WHITESPACE_SOURCE : int { WHITESPACE_FROM_CLUSTERING = 0, WHITESPACE_FROM_PLACEMENT_ESTIMATE = 1 };

  constexpr CUT_RPT_WHITESPACE() = default;
  ~CUT_RPT_WHITESPACE();
  CUT_RPT_WHITESPACE(const CUT_RPT_WHITESPACE&) = delete;
  CUT_RPT_WHITESPACE& operator=(const CUT_RPT_WHITESPACE&) = delete;

  // Copies the two lists (the second may be null with count 0) as the tracker's records, replacing
  // any; then compresses unless the source is the placement estimate. Negative counts and a null
  // list with a positive count are internal errors.
  void register_whitespace_for_atoms(int64_t first_count, const RECORD* first, int64_t second_count,
                                     const RECORD* second, WHITESPACE_SOURCE source);
  // Back to the empty state (no records, nothing compressed), as at load.
  void clear();
  // Deflates the records into the compressed block and releases the record array and the index.
  void compress_whitespace_for_atoms();
  // Expands and indexes what is not live yet; nothing without records.
  void make_sure_all_data_is_live();
  // The record of the atom (valid until the next registration or compression): false for a null
  // atom, an atom without a record, or a tracker whose data is not live.
  bool get_whitespace_account_for_atom(const CDB_ATOM_NODE* atom, const RECORD*& out) const;
  // The eleven values of `out` become the sums over the netlist's atoms (blackbox contents
  // included); its atom id and difficulty stay. All 0 without a netlist or without records.
  void get_whitespace_account_for_netlist(RECORD& out, const CDB_ATOM_NETLIST* netlist);
  // The eleven values of `out` become 0; the statistics are not read.
  static void fake_whitespace_account_for_netlist(RECORD& out, CUT_RPT_ATOM_STATS* stats);

  // ---- statistics derived from the records ----
  // How hard the netlist's atoms were to cluster: the mean difficulty of the atoms that have a
  // record, rounded half up; 3 when clustering's block locations came from the pre-checker (no
  // record is read); 0 without a netlist, without records or without an atom that has one.
  int get_clustering_difficulty_of_atoms(const CDB_ATOM_NETLIST* netlist);
  // Fills every field of `statistics` from the netlist's summed records, the ALE counts (not null:
  // internal error "ale_count != NULL") and the virtual IOs of `atom_stats` (may be null). With
  // `fill_labs` every LAB in use counts as full. A subsection of the design takes its post-greedy
  // count from `ale_count`, any other netlist from the process's greedy statistics.
  void get_logic_utilization_stats(CUT_ALE_UTILIZATION_STATISTICS& statistics, const CDB_ATOM_NETLIST* netlist,
                                   CUT_RPT_ATOM_STATS* atom_stats, CUT_RPT_ALE_COUNT* ale_count, bool fill_labs,
                                   bool netlist_is_subsection_of_design);

  // The state, for the statistics and for tests: -1 without records.
  int64_t get_num_whitespace_records() const { return m_num_whitespace_records; }
  bool has_live_records() const { return m_whitespace_records != nullptr; }
  // The record array while it is live (get_num_whitespace_records entries), else null.
  const RECORD* get_live_records() const { return m_whitespace_records.get(); }
  int64_t get_num_bytes_in_compressed_whitespace_records() const { return m_num_bytes_in_compressed_whitespace_records; }
  int64_t get_num_indexed_atom_ids() const { return m_num_indexed_atom_ids; }

 private:
  // Half-ALEs of the ALMs that clustering's stored (complete, not pre-checker) block locations fill:
  // 2 per full ALM, 1 per half-used one; -1 when those locations cannot give a count.
  int get_post_greedy_count_from_netlist_using_saved_clustering_locations(const CDB_ATOM_NETLIST* netlist);
  static bool is_netlist_real_partition(const CDB_ATOM_NETLIST* netlist) { return netlist != nullptr; }
  void uncompress_whitespace_for_atoms();
  void index_whitespace_for_atoms();
  void release_records();

  int64_t m_num_whitespace_records = -1;
  std::unique_ptr<RECORD[]> m_whitespace_records;
  int64_t m_num_bytes_in_compressed_whitespace_records = 0;
  std::unique_ptr<unsigned char[]> m_compressed_whitespace_records;
  std::vector<int64_t> m_compressed_chunk_sizes;  // the compressed block's chunks, end to end
  int64_t m_num_indexed_atom_ids = -1;
  std::unique_ptr<const RECORD*[]> m_whitespace_record_of_atom_id;
};

// The process's tracker: constant-initialised (no code runs for it at load), destroyed at unload.
extern CUT_RPT_WHITESPACE cut_rpt_whitespace_tracker;
