// Memory-initialization file readers: tables of good MIF and HEX texts with their exact contents, of
// bad texts with their exact messages, and the realistic files under tests/data/mem_init.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/netlist/cdb_mem_init_file.h"
#include "tests/support/largest_allocation.h"
#include "tests/support/netlist_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::CDB_MEM_CONTENTS;
using platform::CDB_MEM_INIT_FORMAT;

// Contents built bit by bit from words given as hex digits, most significant first; unset words 0.
using WORDS = std::vector<std::pair<unsigned, std::string>>;

// Packs the expected words in the layout the readers produce: bit b of word a sits at bit a *
// width + b of the whole memory, counted from the low end of words[0]. Bits are only ever ORed in,
// so an address listed twice would merge its two values. Tables for texts that overwrite an
// address therefore list just the final value.
CDB_MEM_CONTENTS contents(unsigned width, unsigned depth, const WORDS& set) {
  CDB_MEM_CONTENTS m;
  m.width = width;
  m.depth = depth;
  // Rounds the bit count up to whole 64-bit entries: 20 x 4 = 80 bits gives (80 + 63) / 64 = 2
  // entries. The product is formed in 64 bits because width * depth can pass 32 bits for large
  // memories.
  m.words.assign((uint64_t{width} * depth + 63) / 64, 0);
  for (const auto& [address, hex] : set) {
    for (size_t k = 0; k < hex.size(); ++k) {
      // Takes digits from the end of the string, so k = 0 is the least significant digit and
      // covers bits 0..3 of the word.
      const char c = hex[hex.size() - 1 - k];
      // ORing with 0x20 turns 'A'..'F' into 'a'..'f', so both cases decode alike: 'B' becomes 'b',
      // which gives 11. Characters are not validated, so the tables must hold hex digits only.
      const unsigned nibble = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      for (unsigned j = 0; j < 4; ++j) {
        // Skipping clear bits also lets a value carry leading zeros past the width. In a 5-bit
        // word "01" has eight digit bits, but only bit 0 reaches the check below.
        if (((nibble >> j) & 1u) == 0) continue;
        // Example: width 20, address 3, second digit from the right (k = 1), j = 2 gives 60 + 4 +
        // 2 = bit 66, which is bit 2 of words[1].
        const uint64_t bit = uint64_t{address} * width + 4 * k + j;
        // A set bit at or above the width would land in the next address and quietly change what
        // the test expects, so it is reported as a mistake in the table itself.
        EXPECT_LT(4 * k + j, width) << "bad expectation " << hex;
        m.words[bit / 64] |= uint64_t{1} << (bit % 64);
      }
    }
  }
  return m;
}

// One text that must be read, with the shape and words it must give. Addresses left out of words
// are expected to be zero. For MIF the same width and depth are also passed as the size of the
// memory, so each file declares exactly the largest shape it is allowed.
struct GOOD {
  const char* name;
  CDB_MEM_INIT_FORMAT format;
  std::string text;
  unsigned width;  // HEX: the memory's shape; MIF: the shape the file states
  unsigned depth;
  WORDS words;
};

// HEX rows count addresses in words, not bytes: with width 16 a record of six bytes at address 1
// fills words 1, 2 and 3, high byte first. A segment record adds its value times 16, so 0001 and
// offset 2 give 16 + 2 = 18. A linear record adds its value times 65536, so 0001 and offset 3 give
// 65539. Either base holds until another record replaces it, which is why both rows reset it to 0
// before their last data record.
const std::vector<GOOD>& good_cases() {
  // DEC data may run from the lowest signed to the highest unsigned value of the width, so at 8
  // bits both -1 and 255 give FF, and -128 gives 80. Addresses follow their own radix: octal 17 is
  // 15. Fewer values than a range has addresses repeat, so [4..9] : 1 2 3 stores 1 2 3 1 2 3.
  // Several values after a single address go to the addresses that follow it. The wide rows sit on
  // powers of two: 18446744073709551616 is 2^64, so only bit 64 is set.
  static const std::vector<GOOD> cases = {
      {"mif hex data, hex address",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=8;\nDEPTH=4;\nADDRESS_RADIX=HEX;\nDATA_RADIX=HEX;\nCONTENT BEGIN\n0 : AB;\n1 : 0c;\n3 : "
       "FF;\nEND;\n",
       8,
       4,
       {{0, "AB"}, {1, "0C"}, {3, "FF"}}},
      {"mif bin data, dec address, header in another order",
       CDB_MEM_INIT_FORMAT::MIF,
       "DATA_RADIX=BIN;\nADDRESS_RADIX=DEC;\nDEPTH=12;\nWIDTH=5;\nCONTENT BEGIN\n10 : 10110;\n11 : 00001;\n2 "
       ": 11111;\n"
       "END;\n",
       5,
       12,
       {{10, "16"}, {11, "01"}, {2, "1F"}}},
      {"mif with every blank between its words",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=8;\r\nDEPTH=4;\f\vDATA_RADIX=DEC;\tCONTENT BEGIN\r\n0 :\f-128;\v1 : 127;\r\nEND;\r\n",
       8,
       4,
       {{0, "80"}, {1, "7F"}}},
      {"mif oct data, oct address",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=9;DEPTH=16;ADDRESS_RADIX=OCT;DATA_RADIX=OCT;CONTENT BEGIN 17 : 777; 10 : 1; 7 : 400; END;",
       9,
       16,
       {{15, "1FF"}, {8, "001"}, {7, "100"}}},
      {"mif uns data, bin address",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=16;DEPTH=8;ADDRESS_RADIX=BIN;DATA_RADIX=UNS;CONTENT BEGIN 111 : 65535; 101 : 4660; END;",
       16,
       8,
       {{7, "FFFF"}, {5, "1234"}}},
      {"mif negative dec data in two's complement",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=8;DEPTH=5;DATA_RADIX=DEC;CONTENT BEGIN 0 : -1; 1 : -128; 2 : 127; 3 : 255; 4 : -0; END;",
       8,
       5,
       {{0, "FF"}, {1, "80"}, {2, "7F"}, {3, "FF"}}},
      {"mif radix defaults to UNS; END without ';'",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=8;DEPTH=2;CONTENT BEGIN 1 : 200; END",
       8,
       2,
       {{1, "C8"}}},
      {"mif ranges: a fill and repeating values",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=4;DEPTH=16;ADDRESS_RADIX=DEC;DATA_RADIX=HEX;CONTENT BEGIN\n[0..3] : 5;\n[4..9] : 1 2 3;\n"
       "[10..13] : A B C;\n[ 14 .. 15 ]:E F;\nEND;\n",
       4,
       16,
       {{0, "5"},
        {1, "5"},
        {2, "5"},
        {3, "5"},
        {4, "1"},
        {5, "2"},
        {6, "3"},
        {7, "1"},
        {8, "2"},
        {9, "3"},
        {10, "A"},
        {11, "B"},
        {12, "C"},
        {13, "A"},
        {14, "E"},
        {15, "F"}}},
      {"mif several values at consecutive addresses",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=8;DEPTH=6;DATA_RADIX=HEX;CONTENT BEGIN 2 : 7 8\n 9; 0 : 1; END;",
       8,
       6,
       {{0, "01"}, {2, "07"}, {3, "08"}, {4, "09"}}},
      {"mif later entries overwrite earlier ones",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=8;DEPTH=4;DATA_RADIX=HEX;CONTENT BEGIN [0..3] : FF; 2 : 5; [0..1] : 0; END;",
       8,
       4,
       {{2, "05"}, {3, "FF"}}},
      {"mif both comment kinds, one spanning lines",
       CDB_MEM_INIT_FORMAT::MIF,
       "-- a memory\n% a block comment\n  over two lines; WIDTH=1; %\nWIDTH=8; -- the "
       "width\nDEPTH%inline%=%x%4;\n"
       "DATA_RADIX=HEX;\nCONTENT -- here it comes\nBEGIN\n0 % why % : % what % 12 % done %;\n-- 1 : 34;\n"
       "1 : 56; % 2 : 78; %\nEND; -- trailing\n% and a last one %\n",
       8,
       4,
       {{0, "12"}, {1, "56"}}},
      {"mif CR LF and lower-case keywords",
       CDB_MEM_INIT_FORMAT::MIF,
       "width = 8;\r\ndepth = 2;\r\naddress_radix = hex;\r\ndata_radix = hex;\r\ncontent\r\nbegin\r\n"
       "\t1 : 3c;\r\nend;\r\n",
       8,
       2,
       {{1, "3C"}}},
      {"mif width 72 in HEX",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=72;DEPTH=3;DATA_RADIX=HEX;CONTENT BEGIN 0 : 123456789ABCDEF012; 1 : 00FFFFFFFFFFFFFFFFFF; "
       "2 : 1; END;",
       72,
       3,
       {{0, "123456789ABCDEF012"}, {1, "FFFFFFFFFFFFFFFFFF"}, {2, "1"}}},
      {"mif width 72 in UNS",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=72;DEPTH=3;DATA_RADIX=UNS;CONTENT BEGIN 0 : 4722366482869645213695; 1 : 18446744073709551616; "
       "2 : 18446744073709551615; END;",
       72,
       3,
       {{0, "FFFFFFFFFFFFFFFFFF"}, {1, "010000000000000000"}, {2, "FFFFFFFFFFFFFFFF"}}},
      {"mif width 72 negative DEC and BIN",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=72;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN 0 : -1; 1 : -2361183241434822606848; 2 : "
       "-18446744073709551616;"
       " 3 : 4722366482869645213695; END;",
       72,
       4,
       {{0, "FFFFFFFFFFFFFFFFFF"},
        {1, "800000000000000000"},
        {2, "FF0000000000000000"},
        {3, "FFFFFFFFFFFFFFFFFF"}}},
      {"mif width 130 in BIN and OCT",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=130;DEPTH=2;DATA_RADIX=BIN;CONTENT BEGIN 0 : 1" + std::string(127, '0') + "11; END;",
       130,
       2,
       {{0, "200000000000000000000000000000003"}}},
      {"mif width 64 edges",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=64;DEPTH=3;DATA_RADIX=DEC;CONTENT BEGIN 0 : -1; 1 : 18446744073709551615; 2 : "
       "-9223372036854775808; "
       "END;",
       64,
       3,
       {{0, "FFFFFFFFFFFFFFFF"}, {1, "FFFFFFFFFFFFFFFF"}, {2, "8000000000000000"}}},
      {"mif words straddling 64-bit boundaries",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=20;DEPTH=8;DATA_RADIX=HEX;CONTENT BEGIN [0..7] : FFFFF; 3 : ABCDE; 6 : 12345; END;",
       20,
       8,
       {{0, "FFFFF"},
        {1, "FFFFF"},
        {2, "FFFFF"},
        {3, "ABCDE"},
        {4, "FFFFF"},
        {5, "FFFFF"},
        {6, "12345"},
        {7, "FFFFF"}}},
      {"mif width 1",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=1;DEPTH=3;DATA_RADIX=DEC;CONTENT BEGIN 0 : -1; 2 : 1; END;",
       1,
       3,
       {{0, "1"}, {2, "1"}}},
      {"mif width 2, each end of the signed and the unsigned range",
       CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=2;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN 0 : -2; 1 : 1; 2 : -1; 3 : 3; END;",
       2,
       4,
       {{0, "2"}, {1, "1"}, {2, "3"}, {3, "3"}}},

      {"hex classic data record (checksum 0x40)",
       CDB_MEM_INIT_FORMAT::HEX,
       ":10010000214601360121470136007EFE09D2190140\n:00000001FF\n",
       8,
       0x110,
       {{0x100, "21"},
        {0x101, "46"},
        {0x102, "01"},
        {0x103, "36"},
        {0x104, "01"},
        {0x105, "21"},
        {0x106, "47"},
        {0x107, "01"},
        {0x108, "36"},
        {0x109, "00"},
        {0x10A, "7E"},
        {0x10B, "FE"},
        {0x10C, "09"},
        {0x10D, "D2"},
        {0x10E, "19"},
        {0x10F, "01"}}},
      {"hex record holding several words; CR LF, lower case, blank lines, start records",
       CDB_MEM_INIT_FORMAT::HEX,
       "\r\n:0400000500000100F6\r\n:06000100123456789abc8f\r\n\r\n:0400000300000100F8\r\n:00000001ff\r\n\r\n "
       " \r\n",
       16,
       4,
       {{1, "1234"}, {2, "5678"}, {3, "9ABC"}}},
      {"hex width 12 uses two bytes per word",
       CDB_MEM_INIT_FORMAT::HEX,
       ":040000000ABC0FFF28\n:00000001FF",
       12,
       2,
       {{0, "ABC"}, {1, "FFF"}}},
      {"hex extended segment address",
       CDB_MEM_INIT_FORMAT::HEX,
       ":020000020001FB\n:0100020055A8\n:020000020000FC\n:010002006697\n:00000001FF\n",
       8,
       32,
       {{18, "55"}, {2, "66"}}},
      {"hex extended linear address",
       CDB_MEM_INIT_FORMAT::HEX,
       ":020000040001F9\n:01000300AA52\n:020000040000FA\n:0100000011EE\n:00000001FF\n",
       8,
       65540,
       {{65539, "AA"}, {0, "11"}}},
      {"hex width 72 uses nine bytes per word",
       CDB_MEM_INIT_FORMAT::HEX,
       ":09000100123456789ABCDEF012AC\n:00000001FF\n",
       72,
       2,
       {{1, "123456789ABCDEF012"}}},
      {"hex width 1",
       CDB_MEM_INIT_FORMAT::HEX,
       ":03000000010001FB\n:00000001FF\n",
       1,
       3,
       {{0, "1"}, {2, "1"}}},
      {"hex later records overwrite",
       CDB_MEM_INIT_FORMAT::HEX,
       ":03000000010001FB\n:0100000000FF\n:00000001FF\n",
       1,
       3,
       {{2, "1"}}},
  };
  // The table is a function-local static, built on the first call and kept until the program ends,
  // so the reference stays valid for the callers' loops.
  return cases;
}

// For MIF, width and depth are the memory the file initializes; 0 stands for the largest there is.
bool parse(CDB_MEM_INIT_FORMAT format, const std::string& text, const std::string& file, unsigned width,
           unsigned depth, CDB_MEM_CONTENTS* out, std::string* error) {
  // Lets one table row drive either reader. The two treat the shape differently: a MIF text
  // declares its own and the arguments only cap it, while a HEX text carries none and takes the
  // arguments as its shape.
  if (format == CDB_MEM_INIT_FORMAT::MIF) {
    // With 0 the caps are wide open, so the MIF rows that declare too much meet the reader's fixed
    // limits, such as 4096 bits of width, and not the message about the memory being initialized.
    return platform::cdb_parse_mif(text, file, width == 0 ? platform::k_cdb_mem_max_width : width,
                                   depth == 0 ? ~0u : depth, out, error);
  }
  // Zeros go through unchanged here, because the HEX reader has its own errors for a width or
  // depth of 0 and the table of bad texts checks both.
  return platform::cdb_parse_hex(text, file, width, depth, out, error);
}

// Runs each good text through its reader and compares the result with contents(), which computes
// the same layout independently and one bit at a time.
TEST(CdbMemInitFile, GoodTextsGiveExactContents) {
  for (const GOOD& c : good_cases()) {
    // The rows share the same assertions, so the trace is what tells which row a failure belongs
    // to.
    SCOPED_TRACE(c.name);
    CDB_MEM_CONTENTS got;
    std::string error;
    // A failed ASSERT leaves the whole test, so the rows after the first unreadable text are not
    // run. Comparing contents that were never filled in would only add noise.
    ASSERT_TRUE(parse(c.format, c.text, "t", c.width, c.depth, &got, &error)) << error;
    const CDB_MEM_CONTENTS want = contents(c.width, c.depth, c.words);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.depth, want.depth);
    // Whole 64-bit entries are compared, including the bits past the end of the memory. A 5 x 12
    // memory uses 60 bits, so the reader must leave the top 4 bits of its only entry at zero, as
    // contents() does.
    EXPECT_EQ(got.words, want.words);
  }
}

// A range is filled in bulk (one round of its values, then copies): it must hold exactly what the
// same values written address by address hold, whatever the width and period and wherever the
// range starts within a 64-bit word.
TEST(CdbMemInitFile, RangesFillLikeSingleEntries) {
  // One range entry [first..last], both ends included, with hex values that repeat in order until
  // the range is full.
  struct CASE {
    unsigned width;
    unsigned first;
    unsigned last;
    std::vector<const char*> values;
  };
  // The shapes stress the copying at awkward places. At width 1, [63..64] takes the last bit of
  // one 64-bit entry and the first of the next. At width 65 each word starts one bit further into
  // its entry than the word before. [9..9] is a range of one address. Several lengths are not a
  // multiple of the period: [3..130] has 128 addresses, which is 42 rounds of three values and two
  // left over.
  const CASE cases[] = {
      {1, 0, 199, {"1"}},       {1, 3, 130, {"1", "0", "1"}},    {3, 1, 100, {"5", "2"}},
      {7, 5, 77, {"7F", "1", "2", "3", "55"}}, {64, 1, 9, {"FFFFFFFFFFFFFFFF", "1"}},
      {65, 2, 40, {"1FFFFFFFFFFFFFFFF", "0", "1"}}, {130, 0, 12, {"3", "2AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}},
      {5, 9, 9, {"1F"}},        {1, 63, 64, {"1", "0"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " bits [" + std::to_string(c.first) + ".." + std::to_string(c.last) + "]");
    // Both texts first set the whole memory to 1 and leave two addresses beyond last. For [9..9]
    // the depth is 12, so addresses 0..8 and 10..11 must still hold 1 afterwards. A fill that
    // starts early, runs on or clears its neighbours then shows up as a difference.
    const std::string head = "WIDTH=" + std::to_string(c.width) + ";DEPTH=" + std::to_string(c.last + 3) +
                             ";ADDRESS_RADIX=DEC;DATA_RADIX=HEX;CONTENT BEGIN\n[0.." + std::to_string(c.last + 2) +
                             "] : 1;\n";
    // Written as a second entry after the background fill, so it also has to overwrite bits that
    // are already set.
    std::string ranged = head + "[" + std::to_string(c.first) + ".." + std::to_string(c.last) + "] :";
    for (const char* v : c.values) ranged += std::string(" ") + v;
    ranged += ";\nEND;\n";
    std::string single = head;
    // k walks the values in step with the address and wraps to 0 after the last one. For [63..64]
    // with values 1 0 this writes 63 : 1 and 64 : 0.
    for (unsigned a = c.first, k = 0; a <= c.last; ++a, k = (k + 1) % c.values.size()) {
      single += std::to_string(a) + " : " + c.values[k] + ";\n";
    }
    single += "END;\n";
    CDB_MEM_CONTENTS from_range;
    CDB_MEM_CONTENTS from_single;
    std::string error;
    // The depth cap equals the DEPTH in head, last + 3, so the declaration is just within the
    // memory.
    ASSERT_TRUE(platform::cdb_parse_mif(ranged, "r.mif", c.width, c.last + 3, &from_range, &error)) << error;
    ASSERT_TRUE(platform::cdb_parse_mif(single, "s.mif", c.width, c.last + 3, &from_single, &error)) << error;
    // Compares the two results with each other, not with contents(), so it shows that both ways of
    // writing the entries agree; the exact words are pinned by the table of good texts.
    EXPECT_EQ(from_range, from_single);
  }
}

// One text that must be refused, with the complete message. For MIF a width and depth of 0 mean no
// particular memory, as parse() maps them to the largest caps. For HEX they are the actual shape,
// and 0 is itself an error under test.
struct BAD {
  CDB_MEM_INIT_FORMAT format;
  std::string text;
  unsigned width;
  unsigned depth;
  std::string error;
};

// Messages about a place carry a line and column, both counted from 1, while a part missing from
// the whole file is reported with the file name alone. Changing the wording of an error in the
// readers means changing it here, since the strings are compared in full.
const std::vector<BAD>& bad_cases() {
  // Shared opening of many MIF rows. It sets no ADDRESS_RADIX, so addresses are read as unsigned
  // decimal although the data is hex. It must be defined before the table, whose initializer
  // concatenates it.
  static const std::string head =
      "WIDTH=8;\nDEPTH=4;\nDATA_RADIX=HEX;\nCONTENT BEGIN\n";  // entries from line 5
  // Columns point at the offending piece. In "2 : 1 2 3;" the third value would go to address 4
  // and is reported at its own column, 9. A missing ';' is reported just after the last word, even
  // when the next token is on another line. A HEX record has its count at column 2, address at 4,
  // type at 8 and data from 10, so the second byte of a record starting at address 3 is reported
  // at column 12. Its checksum makes all bytes sum to 0 modulo 256: 01 + 01 = 02 needs FE.
  static const std::vector<BAD> cases = {
      // MIF: the whole file
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1;\n", 0, 0, "t.mif: missing END"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1;\n-- END;\n", 0, 0, "t.mif: missing END"},
      {CDB_MEM_INIT_FORMAT::MIF, "DEPTH=2;\nCONTENT BEGIN\nEND;\n", 0, 0, "t.mif: missing WIDTH"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=2;\nCONTENT BEGIN\nEND;\n", 0, 0, "t.mif: missing DEPTH"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=2;\nDEPTH=2;\n", 0, 0, "t.mif: missing CONTENT BEGIN"},
      {CDB_MEM_INIT_FORMAT::MIF, "", 0, 0, "t.mif: missing CONTENT BEGIN"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=4096;DEPTH=1048576;CONTENT BEGIN END;", 0, 0,
       "t.mif: memory of 4096 x 1048576 bits is above the limit of 2147483648 bits"},
      // MIF: header
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=0;DEPTH=2;CONTENT BEGIN END;", 0, 0,
       "t.mif:1:1: WIDTH must be at least 1"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;\n DEPTH=0;CONTENT BEGIN END;", 0, 0,
       "t.mif:2:2: DEPTH must be at least 1"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=5000;DEPTH=2;CONTENT BEGIN END;", 0, 0,
       "t.mif:1:1: WIDTH 5000 is above the limit of 4096 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=99999999999;DEPTH=2;CONTENT BEGIN END;", 0, 0,
       "t.mif:1:7: WIDTH 99999999999 is too large"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8\nDEPTH=4;\n", 0, 0,
       "t.mif:1:8: missing ';' after the WIDTH statement"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH 8;", 0, 0, "t.mif:1:7: expected '=' after WIDTH, found '8'"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;WIDTH=8;", 0, 0, "t.mif:1:9: WIDTH is given twice"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;DEPTH=4;", 0, 0, "t.mif:1:17: DEPTH is given twice"},
      {CDB_MEM_INIT_FORMAT::MIF, "ADDRESS_RADIX=HEX;ADDRESS_RADIX=DEC;", 0, 0,
       "t.mif:1:19: ADDRESS_RADIX is given twice"},
      {CDB_MEM_INIT_FORMAT::MIF, "DATA_RADIX=HEX;DATA_RADIX=HEX;", 0, 0, "t.mif:1:16: DATA_RADIX is given twice"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=4097;DEPTH=2;CONTENT BEGIN END;", 0, 0,
       "t.mif:1:1: WIDTH 4097 is above the limit of 4096 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=1A;", 0, 0, "t.mif:1:8: digit 'A' is not valid in a decimal number"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;\nDATA_RADIX=HEXA;", 0, 0,
       "t.mif:2:12: unknown radix HEXA (expected BIN, HEX, OCT, DEC or UNS)"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;\nSIZE=8;", 0, 0,
       "t.mif:2:1: unknown statement SIZE (expected WIDTH, DEPTH, ADDRESS_RADIX, DATA_RADIX or CONTENT)"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;CONTENT 0 : 1; END;", 0, 0,
       "t.mif:1:25: expected BEGIN after CONTENT"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;\n% not closed\nDEPTH=4;", 0, 0,
       "t.mif:2:1: comment opened with '%' is not closed"},
      // MIF: entries
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1G;\nEND;\n", 0, 0,
       "t.mif:5:6: digit 'G' is not valid in radix HEX"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;DATA_RADIX=BIN;CONTENT BEGIN\n0 : 102;\nEND;\n", 0, 0,
       "t.mif:2:7: digit '2' is not valid in radix BIN"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;ADDRESS_RADIX=OCT;CONTENT BEGIN\n8 : 1;\nEND;\n", 0, 0,
       "t.mif:2:1: digit '8' is not valid in radix OCT"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1FF;\nEND;\n", 0, 0,
       "t.mif:5:5: value 1FF does not fit in WIDTH 8 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN\n0 : 256;\nEND;\n", 0, 0,
       "t.mif:2:5: value 256 does not fit in WIDTH 8 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN\n0 : -129;\nEND;\n", 0, 0,
       "t.mif:2:5: value -129 does not fit in WIDTH 8 bits"},
      // Widths 1 and 2 one past each end; a narrow word given a value beyond 64 bits in each radix
      // family; an address beyond 64 bits.
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=1;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN\n0 : 2;\nEND;\n", 0, 0,
       "t.mif:2:5: value 2 does not fit in WIDTH 1 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=1;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN\n0 : -2;\nEND;\n", 0, 0,
       "t.mif:2:5: value -2 does not fit in WIDTH 1 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=2;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN\n0 : 4;\nEND;\n", 0, 0,
       "t.mif:2:5: value 4 does not fit in WIDTH 2 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=2;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN\n0 : -3;\nEND;\n", 0, 0,
       "t.mif:2:5: value -3 does not fit in WIDTH 2 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;DATA_RADIX=HEX;CONTENT BEGIN\n0 : 10000000000000000;\nEND;\n", 0, 0,
       "t.mif:2:5: value 10000000000000000 does not fit in WIDTH 8 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;DATA_RADIX=UNS;CONTENT BEGIN\n0 : 18446744073709551616;\nEND;\n", 0,
       0, "t.mif:2:5: value 18446744073709551616 does not fit in WIDTH 8 bits"},
      {CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=8;DEPTH=4;ADDRESS_RADIX=HEX;CONTENT BEGIN\n10000000000000000 : 1;\nEND;\n", 0, 0,
       "t.mif:2:1: address 10000000000000000 is outside the memory depth 4"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;DATA_RADIX=BIN;CONTENT BEGIN\n0 : 100000000;\nEND;\n", 0, 0,
       "t.mif:2:5: value 100000000 does not fit in WIDTH 8 bits"},
      {CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=64;DEPTH=4;DATA_RADIX=UNS;CONTENT BEGIN\n0 : 18446744073709551616;\nEND;\n", 0, 0,
       "t.mif:2:5: value 18446744073709551616 does not fit in WIDTH 64 bits"},
      {CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=72;DEPTH=4;DATA_RADIX=UNS;CONTENT BEGIN\n0 : 4722366482869645213696;\nEND;\n", 0, 0,
       "t.mif:2:5: value 4722366482869645213696 does not fit in WIDTH 72 bits"},
      {CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=72;DEPTH=4;DATA_RADIX=HEX;CONTENT BEGIN\n0 : 1123456789ABCDEF012;\nEND;\n", 0, 0,
       "t.mif:2:5: value 1123456789ABCDEF012 does not fit in WIDTH 72 bits"},
      {CDB_MEM_INIT_FORMAT::MIF,
       "WIDTH=72;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN\n0 : -2361183241434822606849;\nEND;\n", 0, 0,
       "t.mif:2:5: value -2361183241434822606849 does not fit in WIDTH 72 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;CONTENT BEGIN\n0 : -1;\nEND;\n", 0, 0,
       "t.mif:2:5: a negative value is not valid in radix UNS (only DEC data may be negative)"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "1 : 1;\n4 : 2;\nEND;\n", 0, 0,
       "t.mif:6:1: address 4 is outside the memory depth 4"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=256;ADDRESS_RADIX=DEC;CONTENT BEGIN\n300 : 1;\nEND;\n", 0, 0,
       "t.mif:2:1: address 300 is outside the memory depth 256"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "2 : 1 2 3;\nEND;\n", 0, 0,
       "t.mif:5:9: address 4 is outside the memory depth 4"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "[1..4] : 0;\nEND;\n", 0, 0,
       "t.mif:5:5: address 4 is outside the memory depth 4"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "[4..5] : 0;\nEND;\n", 0, 0,
       "t.mif:5:2: address 4 is outside the memory depth 4"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "10000000000000000 : 1;\nEND;\n", 0, 0,
       "t.mif:5:1: address 10000000000000000 is outside the memory depth 4"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0_1 : 1;\nEND;\n", 0, 0, "t.mif:5:2: digit '_' is not valid in radix UNS"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1_0;\nEND;\n", 0, 0, "t.mif:5:6: digit '_' is not valid in radix HEX"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1;\n[", 0, 0, "t.mif: missing END"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN\n0 : -;\nEND;\n", 0, 0,
       "t.mif:2:6: expected digits after '-'"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=72;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN\n0 : -;\nEND;\n", 0, 0,
       "t.mif:2:6: expected digits after '-'"},
      {CDB_MEM_INIT_FORMAT::MIF, "WIDTH=8;DEPTH=4;DATA_RADIX=DEC;CONTENT BEGIN\n0 : -128;\n1 : -129;\nEND;\n", 0, 0,
       "t.mif:3:5: value -129 does not fit in WIDTH 8 bits"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "[3..1] : 0;\nEND;\n", 0, 0,
       "t.mif:5:1: range [3..1] runs backwards (its start is above its end)"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "[0..1] : 1 2 3;\nEND;\n", 0, 0,
       "t.mif:5:14: more values than the 2 addresses of the range"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "[0.1] : 1;\nEND;\n", 0, 0,
       "t.mif:5:3: expected '..' between the addresses of a range"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 1;\nEND;\n", 0, 0,
       "t.mif:5:3: expected ':' after the address, found '1'"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1\n1 : 2;\nEND;\n", 0, 0,
       "t.mif:5:6: missing ';' at the end of the entry"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1 -- one\nEND;\n", 0, 0,
       "t.mif:5:6: missing ';' at the end of the entry"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1\n[1..2] : 2;\nEND;\n", 0, 0,
       "t.mif:5:6: missing ';' at the end of the entry"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : ;\nEND;\n", 0, 0, "t.mif:5:5: expected a value after ':'"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1, 2;\nEND;\n", 0, 0,
       "t.mif:5:6: expected ';' at the end of the entry, found ','"},
      {CDB_MEM_INIT_FORMAT::MIF, head + "0 : 1;\nEND;\n1 : 2;\n", 0, 0,
       "t.mif:7:1: unexpected text after END"},

      // HEX
      {CDB_MEM_INIT_FORMAT::HEX, ":0100000001FF\n:00000001FF\n", 8, 1,
       "t.hex:1:12: checksum is 0xFF, expected 0xFE (the record's bytes sum to 0x02)"},
      {CDB_MEM_INIT_FORMAT::HEX, ":0100040001FA\n:00000001FF\n", 8, 4,
       "t.hex:1:4: address 4 is outside the memory depth 4"},
      {CDB_MEM_INIT_FORMAT::HEX, ":020000040001F9\n:0100000011EE\n:00000001FF\n", 8, 4,
       "t.hex:2:4: address 65536 is outside the memory depth 4"},
      {CDB_MEM_INIT_FORMAT::HEX, ":020003000102F8\n:00000001FF\n", 8, 4,
       "t.hex:1:12: address 4 is outside the memory depth 4"},
      {CDB_MEM_INIT_FORMAT::HEX, ":0100000001FE\n", 8, 4, "t.hex: missing end-of-file record (type 01)"},
      {CDB_MEM_INIT_FORMAT::HEX, "", 8, 4, "t.hex: missing end-of-file record (type 01)"},
      {CDB_MEM_INIT_FORMAT::HEX, ":00000001FF\n\n:0100000001FE\n", 8, 4,
       "t.hex:3:1: data after the end-of-file record"},
      {CDB_MEM_INIT_FORMAT::HEX, ":03000000010203F7\n:00000001FF\n", 16, 4,
       "t.hex:1:2: byte count 3 is not a multiple of the word size 2 bytes"},
      {CDB_MEM_INIT_FORMAT::HEX, ":00000001F\n", 8, 4,
       "t.hex:1:11: the record has an odd number of hex digits"},
      {CDB_MEM_INIT_FORMAT::HEX, ":0001FF\n", 8, 4,
       "t.hex:1:1: the record is too short (it needs byte count, address, type and checksum)"},
      {CDB_MEM_INIT_FORMAT::HEX, ":0100000001FE\r\n:01000000G1FE\r\n", 8, 4,
       "t.hex:2:10: 'G' is not a hex digit"},
      {CDB_MEM_INIT_FORMAT::HEX, ":0100000010EF\n:00000001FF\n", 4, 4,
       "t.hex:1:10: bits above the width 4 are set in the word for address 0"},
      {CDB_MEM_INIT_FORMAT::HEX, ":00000006FA\n:00000001FF\n", 8, 4, "t.hex:1:8: unknown record type 0x06"},
      {CDB_MEM_INIT_FORMAT::HEX, ":0100000400FB\n:00000001FF\n", 8, 4,
       "t.hex:1:2: extended linear address record must hold 2 bytes, it holds 1"},
      {CDB_MEM_INIT_FORMAT::HEX, ":03000002000000FB\n:00000001FF\n", 8, 4,
       "t.hex:1:2: extended segment address record must hold 2 bytes, it holds 3"},
      {CDB_MEM_INIT_FORMAT::HEX, ":0200000001FD\n:00000001FF\n", 8, 4,
       "t.hex:1:2: byte count 0x02 says 2 data bytes, the record holds 1"},
      {CDB_MEM_INIT_FORMAT::HEX, ":010000000102FC\n:00000001FF\n", 8, 4,
       "t.hex:1:2: byte count 0x01 says 1 data byte, the record holds 2"},
      {CDB_MEM_INIT_FORMAT::HEX, "0100000001FE\n", 8, 4,
       "t.hex:1:1: expected ':' at the start of a record, found '0'"},
      {CDB_MEM_INIT_FORMAT::HEX, ":0100000001FE\n:00000001FF\n", 0, 4,
       "t.hex: memory width must be at least 1 bit"},
      {CDB_MEM_INIT_FORMAT::HEX, ":00000001FF\n", 8, 0, "t.hex: memory depth must be at least 1 word"},
      {CDB_MEM_INIT_FORMAT::HEX, ":00000001FF\n", 4097, 1,
       "t.hex: memory width 4097 is above the limit of 4096 bits"},
  };
  // As with the good texts, the table is a static built once, so handing out a reference is
  // enough.
  return cases;
}

// Checks three things for each bad text: the call fails, the message matches exactly, and the
// caller's contents survive. The checks are EXPECTs, so one wrong message does not hide the rows
// after it.
TEST(CdbMemInitFile, BadTextsNameFileLineColumnAndLeaveOutputUntouched) {
  for (const BAD& c : bad_cases()) {
    // The rows' expected messages begin with these names, so the two must stay in step.
    const std::string file = c.format == CDB_MEM_INIT_FORMAT::MIF ? "t.mif" : "t.hex";
    SCOPED_TRACE(c.text);
    // Starts from recognizable contents, not an empty object: 5 at address 1 of a 3-bit memory
    // sets bits 3 and 5, so words[0] is 0x28. A reader that cleared or partly filled its output
    // before failing would no longer match the copy taken next.
    CDB_MEM_CONTENTS out = contents(3, 2, {{1, "5"}});
    const CDB_MEM_CONTENTS before = out;
    std::string error;
    EXPECT_FALSE(parse(c.format, c.text, file, c.width, c.depth, &out, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(out, before);
  }
}

// Pins the bit layout with literal numbers, without the help of contents(), so the two cannot be
// wrong in the same way unnoticed. It also covers the access methods, which take different
// positions: append_word a word address, get_bit and set_bit a bit number within the whole memory.
TEST(CdbMemInitFile, PackedLayoutAndWordAccess) {
  // Width 20: word 3 covers bits 60..79, across two 64-bit entries.
  CDB_MEM_CONTENTS m;
  std::string error;
  ASSERT_TRUE(platform::cdb_parse_mif("WIDTH=20;DEPTH=4;DATA_RADIX=HEX;CONTENT BEGIN 3 : ABCDE; END;", "t",
                                      20, 4, &m, &error))
      << error;
  // 20 x 4 = 80 bits need two entries. This is an ASSERT because the lines below index both of
  // them.
  ASSERT_EQ(m.words.size(), 2u);
  // Word 3 starts at bit 60, so only its lowest four bits, the digit E, fit into the first entry.
  EXPECT_EQ(m.words[0], uint64_t{0xE} << 60);
  // The other 16 bits, ABCD, continue at bit 0 of the second entry; its upper 48 bits are unused
  // and must be zero.
  EXPECT_EQ(m.words[1], uint64_t{0xABCD});
  // One bit is already present to show that append_word adds to the end and keeps what the vector
  // holds: 1 + 20 = 21 bits.
  std::vector<bool> bits = {true};
  m.append_word(3, &bits);
  ASSERT_EQ(bits.size(), 21u);
  // The word is appended lowest bit first, so bit b of ABCDE is expected at index 1 + b.
  for (unsigned b = 0; b < 20; ++b) EXPECT_EQ(bits[1 + b], ((0xABCDEu >> b) & 1u) != 0) << b;
  // Bit 3 * 20 + 19 = 79 is the top bit of word 3, which is bit 79 - 64 = 15 of the second entry.
  m.set_bit(3 * 20 + 19, false);
  // Sets a bit in the other entry, so clearing and setting are both tried and neither may disturb
  // its surroundings.
  m.set_bit(0, true);
  EXPECT_FALSE(m.get_bit(79));
  EXPECT_TRUE(m.get_bit(0));
  // Clearing bit 15 takes 0x8000 from 0xABCD and leaves 0x2BCD; the rest of the word is unchanged.
  EXPECT_EQ(m.words[1], uint64_t{0x2BCD});
}

// The format is chosen from the end of the path alone, in any letter case. An extension in a
// directory name, one followed by another extension, a longer one and a bare "mif" without a dot
// do not count.
TEST(CdbMemInitFile, FormatByExtension) {
  // In rows with known set to false the format is only a filler and is not compared.
  const struct {
    const char* path;
    bool known;
    CDB_MEM_INIT_FORMAT format;
  } cases[] = {
      {"rom.mif", true, CDB_MEM_INIT_FORMAT::MIF},        {"a/b/ROM.MIF", true, CDB_MEM_INIT_FORMAT::MIF},
      {"table.Hex", true, CDB_MEM_INIT_FORMAT::HEX},      {"table.hex.bak", false, CDB_MEM_INIT_FORMAT::MIF},
      {"dir.hex/table", false, CDB_MEM_INIT_FORMAT::MIF}, {"mif", false, CDB_MEM_INIT_FORMAT::MIF},
      {"table.mifx", false, CDB_MEM_INIT_FORMAT::MIF},
  };
  for (const auto& c : cases) {
    // Reset for each row and starting at MIF, so a HEX row passes only if the call really writes
    // its answer.
    CDB_MEM_INIT_FORMAT format = CDB_MEM_INIT_FORMAT::MIF;
    EXPECT_EQ(platform::cdb_mem_init_format_of(c.path, &format), c.known) << c.path;
    if (c.known) {
      EXPECT_EQ(format, c.format) << c.path;
    }
  }
}

// The realistic files hold the same 16 x 32 table: a formula for words 0..23, then DEAD BEEF repeated.
TEST(CdbMemInitFile, RealisticFilesLoadToTheSameContents) {
  WORDS words;
  for (unsigned a = 0; a < 24; ++a) {
    // Room for four hex digits and the terminating zero. The mask in the next line keeps the value
    // to 16 bits, so it cannot need a fifth digit.
    char buf[8];
    // For a = 1 this is 42 ^ 256 = 0x012A. The shifted address puts a different number into the
    // high byte of each word, so words stored at the wrong address or with swapped bytes are
    // noticed.
    std::snprintf(buf, sizeof buf, "%04X", ((a * 37 + 5) ^ (a << 8)) & 0xFFFFu);
    words.emplace_back(a, buf);
  }
  // Even addresses get DEAD and odd ones BEEF, so the run starts with DEAD at 24 and ends with
  // BEEF at 31.
  for (unsigned a = 24; a < 32; ++a) words.emplace_back(a, a % 2 == 0 ? "DEAD" : "BEEF");
  const CDB_MEM_CONTENTS want = contents(16, 32, words);

  const std::string dir = platform::test::test_data_dir() + "/mem_init/";
  CDB_MEM_CONTENTS from_mif;
  CDB_MEM_CONTENTS from_hex;
  std::string error;
  // MIF says its own shape: the width and depth given here are only the largest it may declare.
  ASSERT_TRUE(platform::cdb_read_mem_init_file(dir + "coeffs.mif", 64, 1024, &from_mif, &error)) << error;
  // The HEX file states no shape, so the exact 16 x 32 has to be given here; the looser 64 x 1024
  // used for the MIF file would produce a different memory.
  ASSERT_TRUE(platform::cdb_read_mem_init_file(dir + "coeffs.hex", 16, 32, &from_hex, &error)) << error;
  EXPECT_EQ(from_mif, want);
  EXPECT_EQ(from_hex, want);

  // The file's path is what errors name.
  EXPECT_FALSE(platform::cdb_read_mem_init_file(dir + "coeffs.hex", 16, 16, &from_hex, &error));
  EXPECT_EQ(error, dir + "coeffs.hex:17:4: address 16 is outside the memory depth 16");
  // The same depth stops the MIF file at its DEPTH statement, before any address is looked at, so
  // the message differs from the one for HEX.
  EXPECT_FALSE(platform::cdb_read_mem_init_file(dir + "coeffs.mif", 16, 16, &from_mif, &error));
  // Only the path and the wording are checked, not line and column, so the header of the data file
  // can be laid out differently without breaking the test.
  EXPECT_NE(error.find(dir + "coeffs.mif:"), std::string::npos) << error;
  EXPECT_NE(error.find("DEPTH 32 is above the depth 16 of the memory the file initializes"),
            std::string::npos)
      << error;
}

// A few bytes may declare the largest memory the readers take (and a range fills it with one
// entry): a declaration beyond the memory the file is for is refused at its statement before any
// contents are made, whatever the rest of the file holds.
TEST(CdbMemInitFile, DeclarationsBeyondTheMemoryAreRefusedBeforeAnyContents) {
  // WIDTH 1 times DEPTH 2^31 is exactly the limit of 2147483648 bits, so the fixed limit does not
  // refuse it. Only the comparison with the actual memory can. 7FFFFFFF is its last address, so
  // the single range entry covers everything.
  const std::string largest =
      "WIDTH=1;\nDEPTH=2147483648;\nADDRESS_RADIX=HEX;\nDATA_RADIX=BIN;\nCONTENT BEGIN\n[0..7FFFFFFF] : "
      "1;\nEND;\n";
  // The third row has a bad digit in its entries as well, and the DEPTH error is expected, which
  // shows that the declaration is judged first. The last two rows mark the allowed side: a shape
  // equal to the memory and one smaller in both directions.
  const struct {
    const char* name;
    std::string text;
    unsigned width;  // of the memory
    unsigned depth;
    const char* error;  // empty: read
  } cases[] = {
      {"the largest memory, for a small one", largest, 1, 256,
       "t.mif:2:1: DEPTH 2147483648 is above the depth 256 of the memory the file initializes"},
      {"the widest word, for a narrow one", "WIDTH=4096;\nDEPTH=8;\nCONTENT BEGIN\nEND;\n", 16, 256,
       "t.mif:1:1: WIDTH 4096 is above the width 16 of the memory the file initializes"},
      {"a refusal comes before the entries are read", "DEPTH=9;WIDTH=8;CONTENT BEGIN 0 : 1G; END;", 8, 8,
       "t.mif:1:1: DEPTH 9 is above the depth 8 of the memory the file initializes"},
      {"exactly the memory", "WIDTH=8;DEPTH=8;CONTENT BEGIN [0..7] : 255; END;", 8, 8, ""},
      {"a smaller file than the memory", "WIDTH=4;DEPTH=2;CONTENT BEGIN 1 : 15; END;", 8, 8, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDB_MEM_CONTENTS out;
    std::string error;
    // Created after the output and error objects and right before the parse, as its figure is
    // meant to reflect what the parse requests. The bound of 1 << 16 is 64 KiB, far below the 256
    // MiB of the largest declaration.
    const platform::test::LARGEST_ALLOCATION largest_block;
    const bool ok = platform::cdb_parse_mif(c.text, "t.mif", c.width, c.depth, &out, &error);
    // An empty expected message stands for a text that must be read, so the result has to be true
    // exactly when there is no message.
    EXPECT_EQ(ok, *c.error == '\0') << error;
    // On success the error string must have stayed empty; on failure it must be the row's message,
    // so a text refused by surprise is shown against an empty string.
    EXPECT_EQ(error, ok ? std::string() : c.error);
    // Nothing near the declared size is ever asked for (the largest case declares 256 MiB).
    EXPECT_LT(largest_block.bytes(), size_t{1} << 16);
  }
  // The count is real: a memory of 1 MiB that is read shows a block of its size.
  if (platform::test::LARGEST_ALLOCATION::counting()) {
    // Done only where allocations are counted, because the lower bound below cannot be met
    // otherwise. It guards the upper bound in the loop, which a counter stuck at zero would also
    // satisfy.
    const platform::test::LARGEST_ALLOCATION largest_block;
    CDB_MEM_CONTENTS out;
    std::string error;
    // There are no entries, yet the contents are made at full size: 8 x 1048576 bits are 2^20
    // bytes, the 1 MiB expected below.
    ASSERT_TRUE(platform::cdb_parse_mif("WIDTH=8;DEPTH=1048576;CONTENT BEGIN END;", "t.mif", 8, 1048576, &out,
                                        &error))
        << error;
    EXPECT_GE(largest_block.bytes(), size_t{1} << 20);
  }
}

// Four reads that fail before any contents exist, each with a message that starts with the path as
// given. They share one output object, which is checked once at the end.
TEST(CdbMemInitFile, UnreadableFilesAndUnknownExtensions) {
  CDB_MEM_CONTENTS out;
  std::string error;
  const std::string missing = platform::test::test_data_dir() + "/mem_init/no_such_file.mif";
  EXPECT_FALSE(platform::cdb_read_mem_init_file(missing, 8, 4, &out, &error));
  // The last part is the system's own text for the failure, so this expectation depends on the
  // platform's wording.
  EXPECT_EQ(error, missing + ": cannot read: No such file or directory");

  // Declared before the paths built under it, and kept in scope until the last read.
  const platform::test::SCOPED_TEMP_DIR temp("mem_init_test");
  // The directory is named like a HEX file so that it passes the extension check and the failure
  // comes from reading it.
  const std::filesystem::path dir = temp.dir() / "words.hex";
  std::filesystem::create_directory(dir);
  EXPECT_FALSE(platform::cdb_read_mem_init_file(dir.string(), 8, 4, &out, &error));
  EXPECT_EQ(error, dir.string() + ": cannot read: Is a directory");

  // A project may name any path: one that leads to an endless device is refused, not read whole.
  const std::filesystem::path zero = temp.dir() / "zero.mif";
  // The link's own name ends in .mif, so the format is accepted and the reader has to look at what
  // the link leads to. /dev/zero never reports an end of file, so reading until the end would not
  // finish.
  std::filesystem::create_symlink("/dev/zero", zero);
  EXPECT_FALSE(platform::cdb_read_mem_init_file(zero.string(), 8, 4, &out, &error));
  EXPECT_EQ(error, zero.string() + ": cannot read: a device, not a file");

  // The test creates no such file, and the error is still about the name: the extension is judged
  // before the file is opened.
  EXPECT_FALSE(platform::cdb_read_mem_init_file("table.txt", 8, 4, &out, &error));
  EXPECT_EQ(error, "table.txt: not a memory-initialization file (the name must end in .mif or .hex)");
  // After all four failures the output still equals a freshly made object, so a failed read leaves
  // nothing behind for the caller to take as contents.
  EXPECT_EQ(out, CDB_MEM_CONTENTS{});
}

}  // namespace
