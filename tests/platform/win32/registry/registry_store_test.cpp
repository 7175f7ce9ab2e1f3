// The registry over its file store: keys, typed values, the Win32 results, persistence across processes, atomic
// rewrites.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/registry.h"
#include "platform/win32/internal/registry_store.h"
#include "tests/support/temp_folder.h"

// Passed to posix_spawn so each probe inherits the XDG_CONFIG_HOME that SetUp points into the
// scratch folder.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch folder and a configuration folder inside it that does not exist
// yet, so every test starts from an empty store.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<test_support::TempFolder>("korvash-registry");
    root_ = scratch_->path();
    config_ = root_ / "config";
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    const char* home = std::getenv("HOME");
    // HOME is saved because one test changes it; TearDown puts it back. XDG_CONFIG_HOME needs no
    // restore, since every SetUp sets it again.
    home_ = home ? home : "";
  }
  void TearDown() override {
    ::setenv("HOME", home_.c_str(), 1);
    scratch_.reset();
  }

  // The store's expected location under the configuration folder, compared against
  // RegistryStore::FilePath in the last test.
  fs::path StoreFile() const { return config_ / "korvash" / "registry"; }

  std::string ReadStoreFile() const {
    std::ifstream in(StoreFile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Runs the probe program with the same configuration folder; returns its
  // exit code and what it printed.
  int Probe(const std::vector<std::string>& args, std::string* output = nullptr) {
    // The probe's standard output goes to this file, truncated on each run, so only the current
    // run's output is read back.
    const fs::path out = root_ / "probe.out";
    std::vector<std::string> all = {REGISTRY_PROBE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into `all`, which must stay alive until posix_spawn has copied the
    // arguments.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, REGISTRY_PROBE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // -1 is never a real exit status, so a failed spawn or a probe killed by a signal cannot pass
    // for the probe's own 0, 1 or 2.
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output) {
      std::ifstream in(out);
      // Only the first line is kept; the probe prints one line in each case.
      std::getline(in, *output);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // EXPECT rather than ASSERT: a failure is reported, and the test goes on with a null key.
  HKEY Create(const char* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                              disposition),
              ERROR_SUCCESS);
    return key;
  }

  std::unique_ptr<test_support::TempFolder> scratch_;
  fs::path root_;
  fs::path config_;
  std::string home_;
};

TEST_F(RegistryTest, KeysNobodyWroteAreMissingAndNothingIsCreatedByReading) {
  // Preset to a non-null value so the check below proves a failed open clears the handle.
  HKEY key = reinterpret_cast<HKEY>(static_cast<intptr_t>(1));
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\DirectX SDK", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  // A value of a root key that nobody wrote.
  char data[8] = "keep";
  DWORD size = sizeof data;
  EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "Missing", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(data, "keep");
  EXPECT_EQ(size, sizeof data);
  // Neither the failed open nor the failed query created the configuration folder.
  EXPECT_FALSE(fs::exists(config_));
}

TEST_F(RegistryTest, AValueWrittenHereIsReadByASecondProcessAndBack) {
  HKEY key = Create("Software\\Korvash\\Test");
  const char text[] = "over the river";
  // sizeof text counts the terminator: 14 characters plus 1 makes 15 bytes.
  ASSERT_EQ(RegSetValueExA(key, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // Another process reads it, with the names in another case.
  std::string output;
  // Key path and value name in a different case still match, so names compare without regard to
  // case.
  ASSERT_EQ(Probe({"read", "software\\KORVASH\\test", "greeting"}, &output), 0);
  EXPECT_EQ(output, "1 15 over the river");

  // And writes one that this process then reads.
  ASSERT_EQ(Probe({"write", "Software\\Korvash\\Test", "Answer", "from the probe"}), 0);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvash\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
  char data[64] = {};
  DWORD size = sizeof data;
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExA(key, "Answer", nullptr, &type, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 15u);
  EXPECT_STREQ(data, "from the probe");
  // The first value is still there.
  size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(key, "Greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  EXPECT_STREQ(data, "over the river");
  RegCloseKey(key);

  // A key the probe never saw is missing there too.
  ASSERT_EQ(Probe({"read", "Software\\Elsewhere", "Greeting"}, &output), 1);
  // ERROR_FILE_NOT_FOUND is 2, printed by the probe after its failed open.
  EXPECT_EQ(output, "open 2");
}

TEST_F(RegistryTest, ProgramsWritingAtTheSameTimeLoseNoValue) {
  // Eight programs each add their own value to the same key at once; each
  // rewrites the whole store, so without the update lock some would be lost.
  constexpr int kWriters = 8;
  std::vector<pid_t> pids;
  for (int i = 0; i < kWriters; ++i) {
    std::vector<std::string> all = {REGISTRY_PROBE, "write", "Software\\Korvash\\Busy", "Value" + std::to_string(i),
                                    "text " + std::to_string(i)};
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // No file actions: the writers inherit this process's output, since only their exit codes
    // matter.
    ASSERT_EQ(posix_spawn(&pid, REGISTRY_PROBE, nullptr, nullptr, argv.data(), environ), 0);
    pids.push_back(pid);
  }
  for (const pid_t pid : pids) {
    int status = 0;
    // Each writer must be reaped and must have exited with 0 before the key is read.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvash\\Busy", 0, KEY_READ, &key), ERROR_SUCCESS);
  for (int i = 0; i < kWriters; ++i) {
    char data[32] = {};
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExA(key, ("Value" + std::to_string(i)).c_str(), nullptr, nullptr,
                               reinterpret_cast<BYTE*>(data), &size),
              ERROR_SUCCESS)
        << i;
    // Every writer's value must be present with its own text; a writer whose rewrite overwrote
    // another's would leave a value missing.
    EXPECT_EQ(std::string(data), "text " + std::to_string(i));
  }
  RegCloseKey(key);
}

TEST_F(RegistryTest, QueryFollowsTheDocumentedSizeRules) {
  HKEY key = Create("Software\\Korvash");
  const DWORD number = 0x12345678;
  ASSERT_EQ(RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  const BYTE blob[6] = {0, 1, 2, 0xFE, 0xFF, 0};
  ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);

  // Size only.
  DWORD type = 99, size = 0;
  // Null data with a size pointer asks for the size alone.
  ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(size, 6u);
  // Too small: the size needed, nothing copied.
  BYTE small[4] = {9, 9, 9, 9};
  size = sizeof small;
  // 4 bytes for a 6-byte value: ERROR_MORE_DATA, size set to the 6 needed, and small[0] still 9.
  EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(small[0], 9);
  // Large enough: the bytes and their count.
  BYTE big[16] = {};
  size = sizeof big;
  // "BLOB" finds "Blob"; value names ignore case as key names do.
  ASSERT_EQ(RegQueryValueExA(key, "BLOB", nullptr, nullptr, big, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::memcmp(big, blob, sizeof blob), 0);
  DWORD read = 0;
  size = 4;
  ASSERT_EQ(RegQueryValueExA(key, "Number", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(read, number);
  // Data without a size.
  EXPECT_EQ(RegQueryValueExA(key, "Number", nullptr, nullptr, big, nullptr), ERROR_INVALID_PARAMETER);

  // A second write replaces the value, type and all.
  const char text[] = "now text";
  // "number" replaces "Number": one value, now REG_SZ of sizeof text, which is 9 bytes.
  ASSERT_EQ(RegSetValueExA(key, "number", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  size = 0;
  ASSERT_EQ(RegQueryValueExA(key, "Number", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, sizeof text);

  // The default value has no name; an empty value is stored with size 0.
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("d"), 2), ERROR_SUCCESS);
  // Null data with size 0 is accepted and stores an empty value.
  ASSERT_EQ(RegSetValueExA(key, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  size = sizeof big;
  ASSERT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, big, &size), ERROR_SUCCESS);
  EXPECT_STREQ(reinterpret_cast<char*>(big), "d");
  size = sizeof big;
  ASSERT_EQ(RegQueryValueExA(key, "Empty", nullptr, nullptr, big, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, StringsComeBackAsStoredWithoutAnAddedTerminator) {
  HKEY key = Create("Software\\Korvash");
  ASSERT_EQ(RegSetValueExA(key, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
  char data[8];
  // Filled with 'x' so a terminator added by the query would show at data[3].
  std::memset(data, 'x', sizeof data);
  DWORD size = sizeof data;
  ASSERT_EQ(RegQueryValueExA(key, "Bare", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 3u);
  // Four bytes: the three stored, then the untouched 'x'.
  EXPECT_EQ(std::string(data, 4), "abcx");
  RegCloseKey(key);
}

TEST_F(RegistryTest, CreatingAKeyCreatesItsParentsAndReportsWhetherItExisted) {
  DWORD disposition = 0;
  // All four levels are made by one call, and the first call reports REG_CREATED_NEW_KEY.
  HKEY key = Create("Software\\Korvash\\Deep\\Leaf", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(key);
  // The same path in another case opens the existing key.
  key = Create("SOFTWARE\\korvash\\deep\\leaf", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(key);
  // The parent made as a side effect counts as existing.
  key = Create("Software\\Korvash", KEY_ALL_ACCESS, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

  // Subkeys open relative to an open key; an empty name opens the key itself.
  HKEY child = nullptr;
  EXPECT_EQ(RegOpenKeyExA(key, "Deep\\Leaf", 0, KEY_READ, &child), ERROR_SUCCESS);
  RegCloseKey(child);
  // An empty subkey name opens the key itself.
  EXPECT_EQ(RegOpenKeyExA(key, "", 0, KEY_READ, &child), ERROR_SUCCESS);
  RegCloseKey(child);
  EXPECT_EQ(RegOpenKeyExA(key, "Deep\\Other", 0, KEY_READ, &child), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(child, nullptr);
  // Keys of one root are not keys of another.
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Korvash", 0, KEY_READ, &child), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  // A path with a leading backslash is refused as ERROR_BAD_PATHNAME.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "\\Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BAD_PATHNAME);
  // A null subkey name is ERROR_INVALID_PARAMETER, and no key is created.
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, nullptr, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, HandlesAreCheckedAndAccessIsEnforced) {
  HKEY key = Create("Software\\Korvash");
  RegCloseKey(key);
  // A closed or made-up handle.
  DWORD size = 0;
  // After RegCloseKey the same handle value is rejected by every call, including a second close.
  EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size), 4), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  // The predefined root handle closes with success.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);

  // Opened for reading only: values cannot be set through it.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvash", 0, KEY_READ, &key), ERROR_SUCCESS);
  const DWORD one = 1;
  EXPECT_EQ(RegSetValueExA(key, "One", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
  // The access check runs before the data check: the null data that gives ERROR_INVALID_PARAMETER
  // with KEY_WRITE gives ERROR_ACCESS_DENIED here.
  EXPECT_EQ(RegSetValueExA(key, "One", 0, REG_DWORD, nullptr, 4), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvash", 0, KEY_WRITE, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(key, "One", 0, REG_DWORD, nullptr, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, "One", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryTest, TheStoreFileIsPrivateAndRewrittenWhole) {
  HKEY key = Create("Software\\Korvash");
  // Tab and newline, which split fields and lines in the store file, appear in both name and data,
  // with a percent sign as well.
  const char text[] = "tab\there, 100%\nnew line";
  ASSERT_EQ(RegSetValueExA(key, "Odd\tname%", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
            ERROR_SUCCESS);
  RegCloseKey(key);
  struct stat st {};
  ASSERT_EQ(::stat(StoreFile().c_str(), &st), 0);
  // The store file is readable and writable by its owner alone, and its folder is 0700.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(StoreFile().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(StoreFile().parent_path())) {
    (void)entry;
    ++files;
  }
  // One entry means the temporary file used for the rewrite is gone once it replaces the store.
  EXPECT_EQ(files, 1);

  // Odd names and data survive the file.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvash", 0, KEY_READ, &key), ERROR_SUCCESS);
  char data[64] = {};
  DWORD size = sizeof data;
  // The odd name is looked up in another case and still matches.
  ASSERT_EQ(RegQueryValueExA(key, "odd\tNAME%", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size), ERROR_SUCCESS);
  EXPECT_STREQ(data, text);
  RegCloseKey(key);
}

TEST_F(RegistryTest, LinesItDoesNotUnderstandAreKeptAndSkipped) {
  fs::create_directories(StoreFile().parent_path());
  {
    std::ofstream out(StoreFile(), std::ios::binary);
    // The header, then one value per line of tab-separated fields: kind, root, key path, name,
    // type, data in hex. Type 4 with 2a000000 is the four little-endian bytes of 42; "zz" is not
    // hex, and the last line is not a value line.
    out << "Korvash registry 1\n"
        << "value\tHKEY_CURRENT_USER\tSoftware\\Korvash\tGood\t4\t2a000000\n"
        << "value\tHKEY_CURRENT_USER\tSoftware\\Korvash\tBadHex\t3\tzz\n"
        << "something from a later version\n";
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvash", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  DWORD value = 0, size = 4;
  ASSERT_EQ(RegQueryValueExA(key, "Good", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 42u);
  size = 4;
  // The line with bad hex is skipped, so its value is not found.
  EXPECT_EQ(RegQueryValueExA(key, "BadHex", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_FILE_NOT_FOUND);
  // A write keeps those lines.
  ASSERT_EQ(RegSetValueExA(key, "New", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  const std::string stored = ReadStoreFile();
  EXPECT_NE(stored.find("something from a later version\n"), std::string::npos);
  // Lines the store could not read are written back unchanged along with the new value.
  EXPECT_NE(stored.find("\tBadHex\t3\tzz\n"), std::string::npos);
  EXPECT_NE(stored.find("\tNew\t4\t2a000000\n"), std::string::npos);
}

TEST_F(RegistryTest, AWriteThatCannotBeStoredFailsAndKeepsTheOldStore) {
  HKEY key = Create("Software\\Korvash");
  const DWORD one = 1;
  ASSERT_EQ(RegSetValueExA(key, "Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  const std::string before = ReadStoreFile();

  // Files may not grow past 4 KiB (a limit that binds every user): the new
  // store, with a 10 000-byte value, cannot be written out.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered, so setrlimit can raise it back to the saved value afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::vector<BYTE> big(10000, 0xAB);
  const LONG result = RegSetValueExA(key, "Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result, ERROR_REGISTRY_IO_FAILED);

  // The old store is whole, and no temporary file is left.
  EXPECT_EQ(ReadStoreFile(), before);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(StoreFile().parent_path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
  DWORD size = 0;
  // The failed write also leaves no Big value visible through the open key.
  EXPECT_EQ(RegQueryValueExA(key, "Big", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);

  // A configuration folder that is a plain file: keys cannot be created.
  { std::ofstream(root_ / "plain") << "not a folder"; }
  ::setenv("XDG_CONFIG_HOME", (root_ / "plain").c_str(), 1);
  HKEY other = nullptr;
  EXPECT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr),
      ERROR_REGISTRY_IO_FAILED);
  // A failed create leaves the output handle null.
  EXPECT_EQ(other, nullptr);
}

TEST_F(RegistryTest, TheStoreLivesInTheConfigurationFolder) {
  // An absolute XDG_CONFIG_HOME decides the location directly.
  EXPECT_EQ(platform::RegistryStore::FilePath(), (config_ / "korvash" / "registry").string());
  // Without an absolute XDG_CONFIG_HOME: ~/.config.
  ::setenv("HOME", (root_ / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", "relative/folder", 1);
  EXPECT_EQ(platform::RegistryStore::FilePath(), (root_ / "home" / ".config" / "korvash" / "registry").string());
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(platform::RegistryStore::FilePath(), (root_ / "home" / ".config" / "korvash" / "registry").string());
}

}  // namespace
