// The report database's texts: table titles, column titles, summary keys and the words that cells
// use. Report writers take these names, never their own spelling of the same text, so that readers
// of the report files can rely on one spelling.
#pragma once

// Words of cells.
inline constexpr char RDB_NOT_APPLICABLE[] = "N/A";
// These are arrays, not pointers, so sizeof counts the closing NUL as well: sizeof(RDB_UNASSIGNED)
// is 11 for ten characters. Being inline, each name is one object shared by all the sources that
// include this header.
inline constexpr char RDB_UNASSIGNED[] = "Unassigned";
inline constexpr char RDB_YES[] = "Yes";
inline constexpr char RDB_NO[] = "No";
inline constexpr char RDB_NONE[] = "None";
// Four blanks, not a tab character, so the indent has the same width in any fixed-pitch view. Code
// that measures or strips one level must count four characters.
inline constexpr char RDB_TAB[] = "    ";
inline constexpr char RDB_REGISTERED[] = "Registered";
inline constexpr char RDB_UNREGISTERED[] = "Unregistered";
// Begins with the whole text of RDB_UNREGISTERED, so a prefix test for that word accepts this cell
// too. Compare the full text to tell the two apart.
inline constexpr char RDB_UNREG_CONST[] = "Unregistered (constant input)";
inline constexpr char RDB_FULLY_PACKED[] = "Fully Packed";
inline constexpr char RDB_PARTIALLY_PACKED[] = "Partially Packed";
inline constexpr char RDB_UNPACKED[] = "Unpacked";
// Carries its own parentheses but no leading blank, so a writer that appends it to other text has
// to add the separator.
inline constexpr char RDB_PRE_PACKED_COUNT[] = "(pre-packing count)";
inline constexpr char RDB_BBIC_REPORT_SECTION_NOT_SHOWN[] = "--Not shown in a fast-preservation compile";

// Panel names and stage statuses.
inline constexpr char RDB_FITTER[] = "Fitter";
inline constexpr char RDB_POWER_ANALYZER[] = "Power Analyzer";
// The text shares no word with the constant's name except "File Generator", so search by this
// text, not by the name, when tracing a panel back from a report.
inline constexpr char RDB_WPX_FILE_GENERATOR[] = "Power Estimation File Generator";
inline constexpr char RDB_FFC[] = "Fast Forward Compile";
// The text is plain "Synthesis"; nothing of the constant's name reaches the report.
inline constexpr char RDB_TECHNOLOGY_MAPPER2[] = "Synthesis";
inline constexpr char RDB_STATUS[] = "Status";
inline constexpr char RDB_IN_PROGRESS[] = "In Progress";
inline constexpr char RDB_SUCCESSFUL[] = "Successful";
inline constexpr char RDB_FAILED[] = "Failed";
inline constexpr char RDB_ANALYZED[] = "Analyzed";

// Summary keys.
inline constexpr char RDB_REVISION_NAME[] = "Revision Name";
inline constexpr char RDB_TOP_LEVEL_ENTITY_NAME[] = "Top-level Entity Name";
inline constexpr char RDB_FAMILY[] = "Family";
inline constexpr char RDB_DEVICE[] = "Device";
inline constexpr char RDB_TIMING_MODELS[] = "Timing Models";
inline constexpr char RDB_POWER_MODELS[] = "Power Models";
// Ends in the text of RDB_STATUS, so a search for "Status" inside a key finds this one as well;
// only a whole-text comparison separates them.
inline constexpr char RDB_DEVICE_STATUS[] = "Device Status";
inline constexpr char RDB_TOTAL_LOGIC_USAGE[] = "Total logic elements";
inline constexpr char RDB_LOGIC_UTILIZATION_IN_ALMS[] = "Logic utilization (in ALMs)";
// Cannot be built by putting "Estimate of " before RDB_LOGIC_UTILIZATION_IN_ALMS, because the
// ending is "(ALMs needed)" here and "(in ALMs)" there.
inline constexpr char RDB_LOGIC_UTILIZATION_ESTIMATE_IN_ALMS[] =
    "Estimate of Logic utilization (ALMs needed)";
inline constexpr char RDB_LOGIC_UTILIZATION_WARNING[] = "Logic utilization warning";
inline constexpr char RDB_NUM_ALMS_CONTAINING_VPINS[] = "ALMs containing virtual pins";
inline constexpr char RDB_TOTAL_REGISTERS[] = "Total registers";
inline constexpr char RDB_TOTAL_DEDICATED_LOGIC_REGISTERS[] = "Total dedicated logic registers";
inline constexpr char RDB_TOTAL_MACROCELLS[] = "Total macrocells";
inline constexpr char RDB_TOTAL_PINS[] = "Total pins";
inline constexpr char RDB_TOTAL_VIRTUAL_PINS[] = "Total virtual pins";
// Not a substring of the block memory key below, since "block" stands between "Total" and
// "memory"; the two keys stay distinct even under a substring search.
inline constexpr char RDB_TOTAL_MEMORY_BITS[] = "Total memory bits";
inline constexpr char RDB_TOTAL_BLOCK_MEMORY_BITS[] = "Total block memory bits";
inline constexpr char RDB_TOTAL_LUTRAM_BITS[] = "Total LUTRAM bits";
// "Blocks" has a capital here and in the DSP keys but not in "UFM blocks", so a case-sensitive
// lookup must use the constant rather than a retyped key.
inline constexpr char RDB_TOTAL_BLOCK_RAMS[] = "Total RAM Blocks";
inline constexpr char RDB_DSP_HLES[] = "Total DSP Blocks";
inline constexpr char RDB_DSP_ESTIMATED_HLES[] = "Estimate of DSP Blocks needed";
inline constexpr char RDB_TOTAL_ESRAM[] = "Total eSRAMs";
inline constexpr char RDB_TOTAL_UIB[] = "Total UIBs";
inline constexpr char RDB_TOTAL_DIB_CHANNELS[] = "Total DIB channels";
inline constexpr char RDB_TOTAL_VHR_RXS[] = "Total HSSI RX channels";
inline constexpr char RDB_TOTAL_VHR_TXS[] = "Total HSSI TX channels";
inline constexpr char RDB_TOTAL_PLLS[] = "Total PLLs";
inline constexpr char RDB_TOTAL_DLLS[] = "Total DLLs";
inline constexpr char RDB_UFMS[] = "UFM blocks";

// Names of resource types in the utilization tables.
inline constexpr char RDB_LU_ALM_NEEDED[] = "ALMs needed [=A-B+C]";
// The bracketed letters are the operands of the formula in RDB_LU_ALM_NEEDED, [=A-B+C], so a
// letter changed in one of these titles must change in the formula too. With A = 100, B = 20 and C
// = 5, the needed count is 100 - 20 + 5 = 85.
inline constexpr char RDB_LU_ALM_FINAL[] = "[A] ALMs used in final placement";
inline constexpr char RDB_LU_ALM_RECOVERABLE[] = "[B] Estimate of ALMs recoverable by dense packing";
inline constexpr char RDB_LU_ALM_UNAVAILABLE[] = "[C] Estimate of ALMs unavailable";
inline constexpr char RDB_ADCS[] = "ADCs";
inline constexpr char RDB_IOPLLS[] = "IOPLLs";
inline constexpr char RDB_FPLLS[] = "FPLLs";
inline constexpr char RDB_HSSI_RX_PCS[] = "HSSI RX PCSs";
inline constexpr char RDB_HSSI_RX_PMA[] = "HSSI RX PMAs";
inline constexpr char RDB_HSSI_TX_PCS[] = "HSSI TX PCSs";
inline constexpr char RDB_HSSI_TX_PMA[] = "HSSI TX PMAs";

// Tables and their column titles.
inline constexpr char RDB_ENTITY_RESOURCE_UTILIZATION[] = "Resource Utilization by Entity";
inline constexpr char RDB_COMPILATION_HIERARCHY_NODE[] = "Compilation Hierarchy Node";
inline constexpr char RDB_FULL_HIERARCHY_NAME[] = "Full Hierarchy Name";
inline constexpr char RDB_ENTITY_NAME[] = "Entity Name";
inline constexpr char RDB_LIBRARY_NAME[] = "Library Name";
// Same text as RDB_TBLE_HDR_NAME but a separate array, so comparing the two by address proves
// nothing; compare the characters.
inline constexpr char RDB_ASSIGNMENTS_NAME[] = "Name";
inline constexpr char RDB_ASSIGNMENTS_VALUE[] = "Value";
inline constexpr char RDB_ASSIGNMENTS_ENTITY[] = "Entity";
inline constexpr char RDB_ASSIGNMENTS_FROM[] = "From";
inline constexpr char RDB_ASSIGNMENTS_TO[] = "To";
// This title is also the tail of RDB_TBLE_FP_DSP_BLOCK_DETAILS, so a substring search for it
// matches both tables. An exact match is needed to pick this one.
inline constexpr char RDB_TBLE_INT_DSP_BLOCK_DETAILS[] = "DSP Block Details";
inline constexpr char RDB_TBLE_FP_DSP_BLOCK_DETAILS[] = "Floating Point DSP Block Details";
inline constexpr char RDB_TBLE_DSP_BLOCK_SUMMARY[] = "DSP Block Usage Summary";
inline constexpr char RDB_TBLE_HDR_NAME[] = "Name";
inline constexpr char RDB_TBLE_HDR_MODE[] = "Mode";
inline constexpr char RDB_TBLE_HDR_LOCATION[] = "Location";
inline constexpr char RDB_TBLE_HDR_SIGN[] = "Sign Representation";
// The input register titles do not form a full grid: A and B have X, Y and Z, while C to F have
// only X and Y, which makes 3 + 3 + 4 * 2 = 14 titles. Code that walks the letters must skip Z
// from C onward, as there is no "Data CZ Input Register".
inline constexpr char RDB_TBLE_HDR_DATAAX_REG[] = "Data AX Input Register";
inline constexpr char RDB_TBLE_HDR_DATAAY_REG[] = "Data AY Input Register";
inline constexpr char RDB_TBLE_HDR_DATAAZ_REG[] = "Data AZ Input Register";
inline constexpr char RDB_TBLE_HDR_DATABX_REG[] = "Data BX Input Register";
inline constexpr char RDB_TBLE_HDR_DATABY_REG[] = "Data BY Input Register";
inline constexpr char RDB_TBLE_HDR_DATABZ_REG[] = "Data BZ Input Register";
inline constexpr char RDB_TBLE_HDR_DATACX_REG[] = "Data CX Input Register";
inline constexpr char RDB_TBLE_HDR_DATACY_REG[] = "Data CY Input Register";
inline constexpr char RDB_TBLE_HDR_DATADX_REG[] = "Data DX Input Register";
inline constexpr char RDB_TBLE_HDR_DATADY_REG[] = "Data DY Input Register";
inline constexpr char RDB_TBLE_HDR_DATAEX_REG[] = "Data EX Input Register";
inline constexpr char RDB_TBLE_HDR_DATAEY_REG[] = "Data EY Input Register";
inline constexpr char RDB_TBLE_HDR_DATAFX_REG[] = "Data FX Input Register";
inline constexpr char RDB_TBLE_HDR_DATAFY_REG[] = "Data FY Input Register";
// The first and second pipeline titles below both end in this text, so a column lookup has to
// compare whole titles to avoid taking one for another.
inline constexpr char RDB_TBLE_HDR_PIPELINE_REG[] = "Pipeline Register";
inline constexpr char RDB_TBLE_HDR_PIPELINE_REG_ONE[] = "First Pipeline Register";
inline constexpr char RDB_TBLE_HDR_PIPELINE_REG_TWO[] = "Second Pipeline Register";
inline constexpr char RDB_TBLE_HDR_OUTPUT_REG[] = "Output Register";
inline constexpr char RDB_TBLE_HDR_SHIFT_REGISTER_CHAIN[] = "Input Shift Register Chain";
inline constexpr char RDB_TBLE_HDR_PRE_ADDER[] = "Pre-adder";
inline constexpr char RDB_TBLE_HDR_COEFFICIENT_STORAGE[] = "Coefficient Storage";
inline constexpr char RDB_TBLE_HDR_OUTPUT_ADDER_CHAIN[] = "Output Adder Chain";
inline constexpr char RDB_TBLE_HDR_OUTPUT_ACCUMULATOR[] = "Output Accumulator";
inline constexpr char RDB_TBLE_HDR_REG_USAGE[] = "Register Usage";
inline constexpr char RDB_TBLE_HDR_REG_USE_OPTIMIZED_FOR_TIMING[] = "Registers Optimized for Timing";
inline constexpr char RDB_TBLE_HDR_STAT_NAME[] = "Statistic";
inline constexpr char RDB_TBLE_HDR_NUM_USED[] = "Number Used";

// The number of slots of a summary's gauge list.
inline constexpr int RDB_MAX_GAUGES = 32;
