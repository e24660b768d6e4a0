// MD5 and SHA-256 digests of texts and files against the published vectors and the system's md5sum
// and sha256sum, and the process-wide project directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/gen_helpers.h"
#include "platform/base/gen_md5.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The test suite of the MD5 definition, plus a text with bytes above 0x7f and a NUL.
TEST(GenMd5, KnownVectors) {
  const struct {
    std::string data;
    const char* hex;
  } k_cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {[] {
         std::string text;
         for (int i = 0; i < 8; ++i) text += "1234567890";
         return text;
       }(),
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : k_cases) EXPECT_EQ(platform::gen_md5_hex(c.data), c.hex) << '"' << c.data << '"';
  EXPECT_TRUE(platform::gen_is_md5_hex(platform::gen_md5_hex(std::string("\0\xff\x80", 3))));
}

// Texts around a digest of `digits` lower-case hex digits, each with whether it is one: each
// character class at its ends and just past them, one digit fewer and one more.
std::vector<std::pair<std::string, bool>> hex_rows(size_t digits) {
  std::string ok;
  while (ok.size() < digits) ok += "0123456789abcdef";
  ok.resize(digits);
  const std::string most(digits - 1, '0');
  return {
      {ok, true},
      {ok.substr(1), false},
      {ok + "0", false},
      {"", false},
      {std::string(digits, '0'), true},
      {std::string(digits, '9'), true},
      {std::string(digits, 'a'), true},
      {std::string(digits, 'f'), true},
      {most + "/", false},
      {most + ":", false},
      {most + "`", false},
      {most + "g", false},
      {"g" + most, false},
      {most + "A", false},
      {most + "F", false},
      {most + std::string(1, '\0'), false},
  };
}

// A digest text as the snapshot and source-file records hold it: 32 lower-case hex digits.
TEST(Md5Hex, OnlyThirtyTwoLowerCaseHexDigitsAreADigest) {
  for (const auto& [text, digest] : hex_rows(32)) EXPECT_EQ(platform::gen_is_md5_hex(text), digest) << '"' << text << '"';
}

// A SHA-256 digest text as commit records hold it: 64 lower-case hex digits; an MD5 one is none.
TEST(Sha256Hex, OnlySixtyFourLowerCaseHexDigitsAreADigest) {
  for (const auto& [text, digest] : hex_rows(64)) EXPECT_EQ(platform::gen_is_sha256_hex(text), digest) << '"' << text << '"';
  EXPECT_FALSE(platform::gen_is_sha256_hex(std::string(32, '0')));
}

class Md5File : public platform::test::TEMP_DIR_TEST {
 protected:
  std::string write(const std::string& leaf, const std::string& bytes) {
    const std::string path = (m_dir / leaf).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Some hundred KB of text with blanks and line ends, in a file with a blank in its name; its path.
  std::string text_file(std::string* bytes) {
    for (int i = 0; i < 100000; ++i) *bytes += std::to_string(i * 7919) + (i % 13 == 0 ? "\n" : " ");
    return write("text with blank.txt", *bytes);
  }
  // What the system's `tool` (md5sum, sha256sum) prints for the file: its first line.
  static std::string tool_line(const std::string& tool, const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((tool + " '" + path + "'").c_str(), "r"), ::pclose);
    char line[256] = {};
    return pipe && std::fgets(line, sizeof line, pipe.get()) != nullptr ? line : "";
  }
};

// Sizes around the read chunk (64 KiB) and well above it give the digest of the whole text.
TEST_F(Md5File, FileDigestEqualsTextDigestAcrossChunkBoundaries) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{300001}}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    const std::string path = write("data.bin", bytes);
    std::string hex, error;
    ASSERT_TRUE(platform::gen_md5_file(path, &hex, &error)) << error;
    EXPECT_EQ(hex, platform::gen_md5_hex(bytes)) << size << " bytes";
  }
}

TEST_F(Md5File, AgreesWithMd5sum) {
  if (std::system("command -v md5sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "no md5sum on this system";
  std::string bytes;
  const std::string path = text_file(&bytes);
  std::string hex, error;
  ASSERT_TRUE(platform::gen_md5_file(path, &hex, &error)) << error;
  EXPECT_EQ(hex, tool_line("md5sum", path).substr(0, 32));
}

// A missing file and a directory are read errors naming the path; the out value stays.
TEST_F(Md5File, UnreadableFilesAreErrors) {
  for (const std::string& path : {(m_dir / "missing.mif").string(), m_dir.string()}) {
    std::string hex = "untouched", error;
    EXPECT_FALSE(platform::gen_md5_file(path, &hex, &error)) << path;
    EXPECT_EQ(hex, "untouched");
    EXPECT_EQ(error.rfind(path + ": cannot read the file: ", 0), 0u) << error;
  }
}

// The examples of the SHA-256 definition (one block, two blocks, a million "a"), and the empty text.
TEST(GenSha256, KnownVectors) {
  const struct {
    std::string data;
    const char* hex;
  } k_cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : k_cases) EXPECT_EQ(platform::gen_sha256_hex(c.data), c.hex) << c.data.size() << " bytes";
}

// The digest of an open file's first bytes, at sizes around the read chunk (64 KiB): no more than
// asked is read, and a file that holds fewer is an error that says so.
TEST_F(Md5File, Sha256OfTheFirstBytesOfAnOpenFile) {
  std::string bytes(300001, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
  const std::string path = write("data.bin", bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{300001}}) {
    std::string hex, error;
    ASSERT_TRUE(platform::gen_sha256_of_fd(fd, size, &hex, &error)) << error;
    EXPECT_EQ(hex, platform::gen_sha256_hex(std::string_view(bytes).substr(0, size))) << size << " bytes";
  }
  std::string hex = "untouched", error;
  EXPECT_FALSE(platform::gen_sha256_of_fd(fd, 300002, &hex, &error));
  EXPECT_EQ(error, "the file ends before byte 300002");
  EXPECT_EQ(hex, "untouched");
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);  // the file's offset stays
  ::close(fd);
  EXPECT_FALSE(platform::gen_sha256_of_fd(-1, 1, &hex, &error));
  EXPECT_EQ(error, "Bad file descriptor");
}

TEST_F(Md5File, Sha256AgreesWithSha256sum) {
  if (std::system("command -v sha256sum >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sha256sum on this system";
  std::string bytes;
  const std::string path = text_file(&bytes);
  EXPECT_EQ(platform::gen_sha256_hex(bytes), tool_line("sha256sum", path).substr(0, 64));
}

TEST(ProjectDir, IsFullAndNormalAndScoped) {
  const std::string cwd = fs::current_path().string();
  platform::SCOPED_PROJECT_DIR_PATH outer("/work/proj");
  const struct {
    const char* given;
    std::string expected;
  } k_cases[] = {
      {"/a/b/../c/./d/", "/a/c/d"},
      {"/", "/"},
      {"rel/./x/..", (fs::path(cwd) / "rel").string()},
      {"", ""},
  };
  for (const auto& c : k_cases) {
    {
      platform::SCOPED_PROJECT_DIR_PATH scoped(c.given);
      EXPECT_EQ(gen_get_project_dir_path(), c.expected) << c.given;
    }
    EXPECT_EQ(gen_get_project_dir_path(), "/work/proj");
  }
}

}  // namespace
