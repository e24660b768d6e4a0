// Tests of the library loader: full paths only, clear errors, and loading a library found beside a
// module through thr_drl_module_dir.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <math.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/base/thr_loader.h"

namespace {

namespace fs = std::filesystem;

// Checks that shared libraries load by full path only, that each kind of failure leaves a text
// saying why, and that a library can be found from the address of something inside it. The
// successful path goes from an address to its module's directory, then to a handle, a function
// pointer and at last the unload. Error texts are read straight after the failing call, on the
// same thread, because each thread keeps its own.
TEST(ThrLoaderTest, NamesThatAreNotFullPathsAreRefused) {
  for (const char* name : {"", "libm.so.6", "./libm.so.6", "lib/libm.so.6", "../libm.so.6"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(thr_drl_load(name), nullptr);
    EXPECT_NE(thr_drl_get_error().find("not a full path"), std::string::npos) << thr_drl_get_error();
  }
}

TEST(ThrLoaderTest, FilesThatAreNotLoadableGiveNullAndTheReason) {
  const std::string missing = "/nonexistent/korvan/libnothing.so";
  EXPECT_EQ(thr_drl_load(missing), nullptr);
  EXPECT_NE(thr_drl_get_error().find(missing), std::string::npos) << thr_drl_get_error();
  // Both functions must give the same text for the calling thread.
  EXPECT_EQ(platform::thr_drl_last_error(), thr_drl_get_error());

  // The process number in the name keeps test runs at the same time from sharing the file.
  const std::string text_file =
      ::testing::TempDir() + "korvan_loader_test_" + std::to_string(::getpid()) + ".so";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the loader opens it.
  std::ofstream(text_file) << "not a shared library\n";
  EXPECT_EQ(thr_drl_load(text_file), nullptr);
  EXPECT_NE(thr_drl_get_error().find(text_file), std::string::npos) << thr_drl_get_error();
  fs::remove(text_file);

  EXPECT_EQ(thr_drl_find_function(nullptr, "cos"), nullptr);
  EXPECT_FALSE(thr_drl_get_error().empty());
  EXPECT_FALSE(thr_drl_unload(nullptr));
}

TEST(ThrLoaderTest, LoadsALibraryFoundBesideAModule) {
  using MATH_FN = double (*)(double);
  // The cast picks the double version of cos, as C++ also declares overloads for other types and a
  // bare address would be ambiguous.
  const void* cos_address = reinterpret_cast<const void*>(static_cast<MATH_FN>(&::cos));
  const std::string dir = platform::thr_drl_module_dir(cos_address);
  ASSERT_FALSE(dir.empty()) << thr_drl_get_error();
  ASSERT_TRUE(fs::path(dir).is_absolute()) << dir;

  Dl_info info{};
  // dladdr gives a second, independent answer to which file holds cos, to hold the directory
  // against.
  ASSERT_NE(::dladdr(cos_address, &info), 0);
  const fs::path library = fs::path(info.dli_fname);
  EXPECT_EQ(fs::path(dir), library.parent_path().lexically_normal());

  THR_DRL_HANDLE handle = thr_drl_load((fs::path(dir) / library.filename()).string());
  ASSERT_NE(handle, nullptr) << thr_drl_get_error();
  auto loaded_cos = reinterpret_cast<MATH_FN>(thr_drl_find_function(handle, "cos"));
  ASSERT_NE(loaded_cos, nullptr) << thr_drl_get_error();
  EXPECT_EQ(loaded_cos(0.0), 1.0);

  // A failed lookup must name the missing function and leave the handle usable, since it is
  // unloaded just below.
  EXPECT_EQ(thr_drl_find_function(handle, "korvan_no_such_function"), nullptr);
  EXPECT_NE(thr_drl_get_error().find("korvan_no_such_function"), std::string::npos) << thr_drl_get_error();
  EXPECT_TRUE(thr_drl_unload(handle));
}

TEST(ThrLoaderTest, ModuleDirOfThePlatformLibraryAndOfTheProgram) {
  const std::string platform_dir = platform::thr_drl_module_dir(reinterpret_cast<const void*>(&thr_drl_load));
  ASSERT_FALSE(platform_dir.empty()) << thr_drl_get_error();
  EXPECT_TRUE(fs::exists(fs::path(platform_dir) / "libkplatform.so")) << platform_dir;

  // A static object lives in the program's own image, so its address leads to the executable's
  // directory and not to a library's.
  static int object_in_program = 0;
  const std::string program_dir = platform::thr_drl_module_dir(&object_in_program);
  EXPECT_EQ(fs::path(program_dir), fs::read_symlink("/proc/self/exe").parent_path());

  EXPECT_EQ(platform::thr_drl_module_dir(nullptr), "");
  EXPECT_FALSE(thr_drl_get_error().empty());
}

TEST(ThrLoaderTest, ErrorTextBelongsToTheFailingThread) {
  EXPECT_EQ(thr_drl_load("relative_on_main.so"), nullptr);
  // Copied before the other thread fails, so that the last check can show that failure left this
  // thread's text alone.
  const std::string mine = thr_drl_get_error();
  std::string theirs;
  std::thread([&theirs] {
    thr_drl_load("relative_on_other.so");
    theirs = thr_drl_get_error();
  }).join();
  EXPECT_NE(theirs.find("relative_on_other.so"), std::string::npos) << theirs;
  EXPECT_EQ(thr_drl_get_error(), mine);
}

}  // namespace
