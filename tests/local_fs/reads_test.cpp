/*
 * Calls the read commands and open_file through a TestHost and compares their values, refusal
 * sentences and the opener's journal. The fixture grants one folder, and the tests put files
 * inside it that may be read and files beside it that may not. Paths that are not granted get one
 * fixed sentence, while granted paths that cannot be read get "Could not read" and a reason. One
 * test calls gate() directly, because it has to change the folders between the opening and the
 * read.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "local_fs/reads.hpp"
#include "support/test_host.hpp"
#include "workspace/grants.hpp"
#include "workspace/root.hpp"
#include "workspace/workspace_env.hpp"

// The local file reads and open_file, called as a page would, in a private
// home with a workspace and folders granted per test.
namespace olvy_os::local_fs {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using olvy_os::testing::TestHost;
using workspace::testing::WorkspaceEnv;

const std::string outside_sentence(outside_grants_sentence);

// Creates missing parent folders and replaces what an existing file held. The stream is a
// temporary, so the file is closed and its bytes written out when the statement ends.
void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file of `size` zero bytes without writing them.
void sized_file(const fs::path& path, std::uintmax_t size) {
  write_file(path, "");
  fs::resize_file(path, size);
}

// Gives a success a text of its own, cut to 80 characters of the value, so that a comparison with
// an expected sentence fails readably and error() is not asked of a result that holds a value.
std::string error_of(const command::CommandResult& result) {
  return result ? "<ok: " + result->dump().substr(0, 80) + ">" : result.error();
}

class LocalReads : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test starts without its
  // grant.
  void SetUp() override {
    workspace::init_workspace();
    fs::create_directories(granted());
    ASSERT_TRUE(workspace::grant_folder_access(granted().string(), "Granted").has_value());
  }
  fs::path granted() const { return env.outside() / "Granted"; }

  // Declared before the host, so the environment is in place when the host is built and is torn
  // down after it.
  WorkspaceEnv env;
  TestHost host;
};

TEST_F(LocalReads, ReadUpToTheLimitAndPrintTheSizeOfLargerFiles) {
  // The limit itself is still allowed and one byte more is not. The sentence counts a MB as
  // 1,048,576 bytes: 60,000,000 bytes give 57.2, and one byte over the limit still rounds to 50.0.
  sized_file(granted() / "limit.bin", read_limit);
  sized_file(granted() / "over.bin", read_limit + 1);
  sized_file(granted() / "large.bin", 60'000'000);

  // Zero bytes are valid UTF-8, so this file passes as text and comes back at its full length.
  auto read = host.call("local_read_text_file", {{"path", (granted() / "limit.bin").string()}});
  ASSERT_TRUE(read.has_value()) << read.error();
  // get_ref looks at the string in place, which spares a copy of the whole text.
  EXPECT_EQ(read->get_ref<const std::string&>().size(), read_limit);

  const std::pair<const char*, std::string> refused[] = {
      {"over.bin", "File is too large to read (50.0 MB; limit is 50 MB)."},
      {"large.bin", "File is too large to read (57.2 MB; limit is 50 MB)."},
  };
  for (const auto& [name, sentence] : refused) {
    for (const char* command : {"local_read_text_file", "local_read_file_base64"}) {
      EXPECT_EQ(error_of(host.call(command, {{"path", (granted() / name).string()}})), sentence)
          << command << " " << name;
    }
  }
}

TEST_F(LocalReads, RefuseTheRootsClosedFoldersAndTheSecureStoreWhereverItLies) {
  // These files are really there, so a refusal below cannot come from a missing file.
  write_file(env.root() / ".config" / "settings.json", "{}");
  write_file(env.store() / "kesh_apps.json", "{}");
  write_file(env.store() / "browser_bridge.json", R"({"pairing":"123456"})");
  // The configuration folder holds the secure store; granting it opens no setting.
  ASSERT_TRUE(workspace::grant_folder_access(env.config().string(), "Config").has_value());
  write_file(env.config() / "other" / "notes.txt", "fine");

  // The third path goes up from .access and down into .config, so it names a closed folder only
  // once its ".." is resolved.
  const std::pair<const char*, fs::path> cases[] = {
      {"local_read_text_file", env.root() / ".config" / "settings.json"},
      {"local_read_dir", env.root() / ".access"},
      {"local_read_dir", env.root() / ".access" / ".." / ".config"},
      {"local_read_text_file", env.store() / "kesh_apps.json"},
      {"local_read_file_base64", env.store() / "browser_bridge.json"},
      {"local_read_dir", env.store()},
  };
  for (const auto& [command, path] : cases) {
    EXPECT_EQ(error_of(host.call(command, {{"path", path.string()}})), outside_sentence)
        << command << " " << path;
  }
  // An ordinary file under the same grant can be read, which shows that the grant took effect and
  // that the refusals above belong to the closed places.
  auto fine = host.call("local_read_text_file",
                        {{"path", (env.config() / "other" / "notes.txt").string()}});
  ASSERT_TRUE(fine.has_value()) << fine.error();
  EXPECT_EQ(*fine, "fine");
}

TEST_F(LocalReads, NoPathTextLeavesWhatIsGranted) {
  write_file(env.outside() / "secret.txt", "not yours");
  write_file(granted() / "ok.txt", "yours");
  fs::create_symlink(env.outside() / "secret.txt", granted() / "link-out.txt");
  fs::create_symlink(env.outside(), granted() / "dir-out");
  // Ways out of the grant: a "..", a link to a file, a link to a folder, a null byte, a plain
  // outside path and a relative one. C functions would stop at the null byte and see the granted
  // ok.txt, so the text has to be refused as a whole. It is added through std::string(1, '\0')
  // because a literal "\0" would append nothing.
  const std::string cases[] = {
      (granted() / ".." / "secret.txt").string(),
      (granted() / "link-out.txt").string(),
      (granted() / "dir-out" / "secret.txt").string(),
      (granted() / "ok.txt").string() + std::string(1, '\0') + "/../../secret.txt",
      (env.outside() / "secret.txt").string(),
      "secret.txt",
  };
  for (const std::string& path : cases) {
    for (const char* command : {"local_read_text_file", "local_read_file_base64"}) {
      EXPECT_EQ(error_of(host.call(command, {{"path", path}})), outside_sentence)
          << command << " " << path;
    }
  }
  auto read = host.call("local_read_text_file", {{"path", (granted() / "ok.txt").string()}});
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, "yours");
}

TEST_F(LocalReads, TheGateOpensWhatItCheckedAndNothingRenamedAfterwardsRedirectsIt) {
  write_file(env.outside() / "secret.txt", "not yours");
  write_file(granted() / "folder" / "secret.txt", "yours");
  auto opened =
      gate((granted() / "folder" / "secret.txt").string(), workspace::PickedFiles{}, O_RDONLY);
  ASSERT_TRUE(opened.has_value()) << opened.error().error;
  EXPECT_EQ(opened->canonical, granted() / "folder" / "secret.txt");
  // The folder is swapped for a link out once the gate has answered.
  fs::rename(granted() / "folder", granted() / "moved");
  fs::create_directory_symlink(env.outside(), granted() / "folder");
  char bytes[16] = {};
  ASSERT_EQ(::read(opened->fd.get(), bytes, sizeof bytes), 5);
  EXPECT_EQ(std::string(bytes, 5), "yours");
  // A gate asked now resolves once, to the outside, and refuses.
  auto again =
      gate((granted() / "folder" / "secret.txt").string(), workspace::PickedFiles{}, O_RDONLY);
  ASSERT_FALSE(again.has_value());
  // The flag sets a path that leads outside apart from one that failed to open for another reason.
  EXPECT_TRUE(again.error().outside);
}

TEST_F(LocalReads, ReadThroughTheAccessLinkOnlyWhileGranted) {
  write_file(granted() / "a.txt", "through the link");
  // The path names the link in the workspace's .access folder, which leads to the granted folder.
  const std::string through = (env.root() / ".access" / "Granted" / "a.txt").string();
  auto read = host.call("local_read_text_file", {{"path", through}});
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, "through the link");
  ASSERT_TRUE(workspace::revoke_folder_access(granted().string()).has_value());
  // The same path text stops working after the revoke. Only the failure is checked, so its
  // sentence is left open.
  EXPECT_FALSE(host.call("local_read_text_file", {{"path", through}}).has_value());
}

TEST_F(LocalReads, InvalidTextFailsAsTextAndReadsAsBase64) {
  // Neither byte can occur in UTF-8. In base64 the 16 bits split into 63, 63 and, filled up with
  // two zero bits, 56, which gives "//4" and one "=".
  write_file(granted() / "bom.bin", "\xFF\xFE");
  const std::string path = (granted() / "bom.bin").string();
  // The system's wording differs between platforms, so the expected sentence is built from the
  // error code.
  EXPECT_EQ(
      error_of(host.call("local_read_text_file", {{"path", path}})),
      "Could not read file: " + std::make_error_code(std::errc::illegal_byte_sequence).message());
  auto encoded = host.call("local_read_file_base64", {{"path", path}});
  ASSERT_TRUE(encoded.has_value()) << encoded.error();
  EXPECT_EQ(*encoded, "//4=");

  // The first text holds sequences of two, three and four bytes. The last one ends after two of
  // the three bytes that the euro sign in the first one takes.
  const std::pair<std::string_view, bool> texts[] = {
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"\xC0\xAF", false},          // an overlong "/"
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"ends \xE2\x82", false},     // cut short
  };
  for (const auto& [text, valid] : texts) {
    write_file(granted() / "t.txt", text);
    auto read = host.call("local_read_text_file", {{"path", (granted() / "t.txt").string()}});
    EXPECT_EQ(read.has_value(), valid) << text;
    if (valid && read) {
      EXPECT_EQ(*read, text);
    }
  }
}

// Covers lengths that leave zero, one and two bytes in the last group. "f" is 01100110, split into
// 25 and, with four zero bits added, 32, hence "Zg" and two "=". The last case yields 62, 63, 62,
// 63 and so fixes "+" and "/" as the two final characters of the alphabet.
TEST(Base64, PadsTheLastGroup) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xFB\xFF\xBF", "+/+/"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64(bytes), text) << text;
}

TEST_F(LocalReads, ListEntriesByTheirOwnTypeWithoutFollowingLinks) {
  write_file(granted() / "list" / "file.txt", "12345");
  fs::create_directories(granted() / "list" / "folder");
  fs::create_directory_symlink(granted() / "list" / "folder", granted() / "list" / "to-folder");
  ASSERT_EQ(::mkfifo((granted() / "list" / "pipe").c_str(), 0600), 0);

  auto listed = host.call("local_read_dir", {{"path", (granted() / "list").string()}});
  ASSERT_TRUE(listed.has_value()) << listed.error();
  std::map<std::string, nlohmann::ordered_json> by_name;
  // Collected by name, because the order of entries in a folder is not fixed.
  for (const auto& entry : *listed) by_name[entry["name"].get<std::string>()] = entry;
  // The count leaves no room for "." and "..", and it also matters below, where by_name[name]
  // would quietly add an empty entry for a missing name.
  ASSERT_EQ(by_name.size(), 4u) << listed->dump();
  // The flags are directory, file and link, in that order. A link to a folder is a link and not a
  // directory, and a pipe is none of the three.
  const std::tuple<const char*, bool, bool, bool> flags[] = {
      {"file.txt", false, true, false},
      {"folder", true, false, false},
      {"to-folder", false, false, true},
      {"pipe", false, false, false},
  };
  for (const auto& [name, directory, file, link] : flags) {
    const auto& entry = by_name[name];
    EXPECT_EQ(entry["isDirectory"], directory) << name;
    EXPECT_EQ(entry["isFile"], file) << name;
    EXPECT_EQ(entry["isSymlink"], link) << name;
  }
  std::vector<std::string> keys;
  for (const auto& [key, _] : by_name["file.txt"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "isDirectory", "isFile", "isSymlink", "size",
                                            "modified"}));
  EXPECT_EQ(by_name["file.txt"]["size"], 5);
  struct stat info {};
  ASSERT_EQ(::lstat((granted() / "list" / "file.txt").c_str(), &info), 0);
  // Milliseconds since the epoch, with the rest cut off and not rounded: 5 s and 123,456,789 ns
  // give 5123.
  EXPECT_EQ(by_name["file.txt"]["modified"], static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 +
                                                 info.st_mtim.tv_nsec / 1'000'000);

  const std::string file = (granted() / "list" / "file.txt").string();
  EXPECT_EQ(error_of(host.call("local_read_dir", {{"path", file}})),
            "Could not read folder: " + std::make_error_code(std::errc::not_a_directory).message());
}

TEST_F(LocalReads, RefuseAFifoAtOnceAndKeepAnswering) {
  const fs::path pipe = granted() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // With no writer, opening the FIFO for a read would wait for ever on the main thread.
  for (const char* command : {"local_read_text_file", "local_read_file_base64"}) {
    EXPECT_EQ(error_of(host.call(command, {{"path", pipe.string()}})),
              "Could not read file: not a regular file")
        << command;
  }
  // A different command still gets its answer, so the refused reads left nothing waiting.
  auto info = host.call("get_workspace_info");
  ASSERT_TRUE(info.has_value()) << info.error();
  // A granted folder is refused with the same sentence as the FIFO.
  EXPECT_EQ(error_of(host.call("local_read_text_file", {{"path", granted().string()}})),
            "Could not read file: not a regular file");
}

TEST_F(LocalReads, OpenFileRefusesAddressesAndSharesByTheirTextAndOpensTheCanonicalPath) {
  // The first six are refused by how their text begins, before any grant matters. "JAVASCRIPT:x"
  // in capitals is not taken for a scheme, so it is treated as a path and refused as one that lies
  // outside.
  const std::pair<std::string, std::string> refused[] = {
      {"file:///x", "URLs and custom schemes are not allowed"},
      {"https://example.com", "URLs and custom schemes are not allowed"},
      {"javascript:alert(1)", "URLs and custom schemes are not allowed"},
      {"data:x", "URLs and custom schemes are not allowed"},
      {"//srv/share", "UNC paths are not allowed"},
      {"\\\\srv", "UNC paths are not allowed"},
      {"JAVASCRIPT:x", "Path is outside the workspace and granted folders"},
      {(env.outside() / "elsewhere.txt").string(),
       "Path is outside the workspace and granted folders"},
  };
  write_file(env.outside() / "elsewhere.txt", "x");
  for (const auto& [path, sentence] : refused) {
    EXPECT_EQ(error_of(host.call("open_file", {{"path", path}})), sentence) << path;
  }
  // The refusals came before the opener was asked, so it has no entry yet.
  EXPECT_TRUE(host.mac->journal().entries_of_kind("open").empty());

  write_file(granted() / "sub" / "report.pdf", "%PDF");
  // The path takes a detour through "..", and the opener must get the resolved path without it.
  // Success itself answers null.
  auto opened = host.call("open_file",
                          {{"path", (granted() / "sub" / ".." / "sub" / "report.pdf").string()}});
  ASSERT_TRUE(opened.has_value()) << opened.error();
  EXPECT_TRUE(opened->is_null());
  const auto entries = host.mac->journal().entries_of_kind("open");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["target"], (granted() / "sub" / "report.pdf").string());
}

TEST_F(LocalReads, OpenFileReportsTheOpenersFailure) {
  write_file(granted() / "broken.txt", "x");
  const std::string target = (granted() / "broken.txt").string();
  // Uses a host of its own, whose scenario makes the opener fail for exactly this path. The
  // failure is keyed by the path the opener receives, so target has to be spelled in its resolved
  // form.
  TestHost failing(
      platform::apply_to_scenario(platform::default_scenario(),
                                  {{"open_failures", {{target, "open exited with status 1"}}}})
          .value());
  EXPECT_EQ(error_of(failing.call("open_file", {{"path", target}})),
            "Failed to open file: open exited with status 1");
}

}  // namespace
}  // namespace olvy_os::local_fs
