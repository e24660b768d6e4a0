// Tests of the texts of the equation files: HTML escaping and file names from hostile design names.
#include <gtest/gtest.h>

#include <filesystem>

#include "cut_eqn_util.h"

namespace {

// Escaping does not recognise existing entities: "&amp;" comes out as "&amp;amp;", so a text
// escaped twice changes again. Characters without a meaning in markup, such as the bar and the
// tilde, pass through.
TEST(CutEqnWriterText, HtmlEscapesMarkupCharacters) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a & b", "a &amp; b"},
      {"<script>\"x\"</script>", "&lt;script&gt;&quot;x&quot;&lt;/script&gt;"},
      {"&amp;", "&amp;amp;"},
      {"plain|name~1", "plain|name~1"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cut_eqn_html_escape(c.in), c.out) << c.in;
}

// Replacement works byte by byte, so the two UTF-8 bytes of the accented letter give two
// underscores. Dots survive inside a name, but a name of one or two dots, or an empty one, becomes
// underscores.
TEST(CutEqnWriterText, FileNamesStayOneEntryOfTheOutputFolder) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"top", "top"},
      {"my-design_1.v2", "my-design_1.v2"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"..", "__"},
      {".", "_"},
      {"", "_"},
      {"/abs/path", "_abs_path"},
      {"a\\b:c|d e", "a_b_c_d_e"},
      {"caf\xc3\xa9", "caf__"},
  };
  const std::filesystem::path folder = "/out/folder";
  // Normalizing would resolve a surviving ".." or separator, and the parent would then no longer
  // be the folder.
  for (const auto& c : cases) {
    const std::string name = cut_eqn_safe_file_name(c.in);
    EXPECT_EQ(name, c.out) << c.in;
    const std::filesystem::path joined = (folder / name).lexically_normal();
    EXPECT_EQ(joined.parent_path(), folder) << c.in;
  }
}

}  // namespace
