// A start outside the data folder: the check of the working directory, and the program that says so and stops.
#include "game/game_data_check.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Walks the whole tree under the folder and returns each entry as a path relative to it, sorted so
// that two listings taken at different times compare equal whenever the same entries exist,
// whatever order the iterator visits them in.
std::vector<std::string> EntriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(entry.path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// One arrangement of a folder to start in; missing is the phrase the message must contain after
// "has", and a null missing means the check must find the data and say nothing.
struct Layout {
  const char* what;
  std::vector<std::string> folders;
  std::vector<std::string> files;
  const char* missing;  // null: the data is there
};

// The last two layouts count as complete: the folder names match in any letter case, while plain
// files named Meshes and Textures do not count as folders.
const Layout kLayouts[] = {
    {"an empty folder", {}, {}, "no Meshes folder and no Textures folder"},
    {"Meshes only", {"Meshes"}, {}, "no Textures folder"},
    {"Textures only, with a picture", {"Textures"}, {"Textures/logo.tga"}, "no Meshes folder"},
    {"files where the folders should be", {}, {"Meshes", "Textures"}, "no Meshes folder and no Textures folder"},
    {"both, empty", {"Meshes", "Textures"}, {}, nullptr},
    {"both, named in other case", {"meshes", "TEXTURES"}, {}, nullptr},
};

// Folders are made before files, so a file such as Textures/logo.tga lands in a folder that
// already exists; every file holds the single byte "x".
void Make(const test_support::TempFolder& folder, const Layout& layout) {
  for (const std::string& name : layout.folders) fs::create_directories(folder.path() / name);
  for (const std::string& name : layout.files) folder.Write(name, "x");
}

TEST(GameDataCheck, NamesWhatIsMissingWhereItLookedAndHowToMakeIt) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.what);
    test_support::TempFolder folder("korvash-no-data");
    Make(folder, layout);
    // MissingGameDataMessage checks the working directory, so the folder is entered before the
    // call, and the expected path below is read from fs::current_path().
    folder.Enter();
    const std::string message = MissingGameDataMessage();
    if (!layout.missing) {
      EXPECT_EQ(message, "");
      continue;
    }
    EXPECT_NE(message.find("data folder is missing or incomplete"), std::string::npos) << message;
    // The path sits on a line of its own, followed by the missing phrase and a full stop, e.g.
    // "\n/tmp/x\nhas no Meshes folder.".
    EXPECT_NE(message.find("\n" + fs::current_path().string() + "\nhas " + layout.missing + "."), std::string::npos)
        << message;
    EXPECT_NE(message.find("./run.sh"), std::string::npos) << message;
    EXPECT_NE(message.find("build/release/tools/datagen/korvash-datagen <folder>"), std::string::npos) << message;
  }
}

// The program in a folder without the data, its standard output and error
// read through a pipe. A program still running after two minutes (it shows
// a window and waits) is stopped.
struct ProgramRun {
  // Stays false when the run timed out or the pipe could not be made, and when the program ended
  // by a signal.
  bool exited = false;
  int exitCode = -1;
  std::string said;
};

// The child sends both standard output and standard error into the pipe, enters the folder and
// replaces itself with the program; a failed chdir or execl ends it with 127.
ProgramRun StartIn(const fs::path& folder) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeEnds[1], 1);
    dup2(pipeEnds[1], 2);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("PLATFORM_MESSAGEBOX", "stderr", 1);
    execl(KORVASH_PROGRAM, KORVASH_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must close its write end, or read would never see end of file and every run would
  // wait out the two minutes.
  close(pipeEnds[1]);
  ProgramRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  bool ended = false;  // the program closed its output: it is ending
  while (!ended) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{pipeEnds[0], POLLIN, 0};
    // A timeout or interrupted poll loops back, so the time left is recomputed and the loop breaks
    // once the deadline has passed.
    if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(pipeEnds[0], chunk, sizeof chunk);
    if (n > 0) run.said.append(chunk, static_cast<size_t>(n));
    // A read of 0 (end of file) or an error marks the program as ending.
    ended = n <= 0;
  }
  close(pipeEnds[0]);
  // The child is reaped in both cases, and a timed-out one is killed first so waitpid cannot
  // block.
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (!ended) return run;
  run.exited = WIFEXITED(status);
  run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(NoDataStart, TheProgramSaysWhatIsMissingAndEndsWithoutWritingAFile) {
  for (const Layout& layout : kLayouts) {
    if (!layout.missing) continue;
    SCOPED_TRACE(layout.what);
    test_support::TempFolder folder("korvash-no-data");
    Make(folder, layout);
    const std::vector<std::string> before = EntriesOf(folder.path());
    const ProgramRun run = StartIn(folder.path());
    ASSERT_TRUE(run.exited) << "still running after two minutes\n" << run.said;
    EXPECT_EQ(run.exitCode, 1) << run.said;
    EXPECT_NE(run.said.find("[Korvash] The game's data folder is missing or incomplete:"), std::string::npos)
        << run.said;
    // The folder is matched in canonical form, which is how a working directory reads after chdir,
    // with any symbolic links resolved.
    EXPECT_NE(run.said.find(fs::canonical(folder.path()).string()), std::string::npos) << run.said;
    EXPECT_NE(run.said.find(layout.missing), std::string::npos) << run.said;
    // Any sanitizer report in the output fails the run even when the exit code is right.
    EXPECT_EQ(run.said.find("Sanitizer"), std::string::npos) << run.said;
    // An unchanged listing shows the program created and removed nothing in the folder.
    EXPECT_EQ(EntriesOf(folder.path()), before);
  }
}

}  // namespace
