// The built viewer (FOLIAN_BINARY, defined by each test that starts it) run as a child process,
// with arguments and an environment of the test's choosing, no shell involved.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileDescriptor.h"

extern char** environ;

// Environment changes for a child: a variable set to a value, or removed.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Our environment with `changes` applied.
inline std::vector<std::string> ChildEnvironment(const EnvChanges& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    bool changed = false;
    for (const auto& change : changes) changed = changed || change.first == name;
    if (!changed) entries.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The viewer's standard output and error both go to a file. A child still running when the object
// goes is killed.
class Viewer {
 public:
  // `launcher`, when given, is a program with its arguments that runs the viewer (its first word
  // an absolute path).
  Viewer(const std::vector<std::string>& arguments, const EnvChanges& changes, std::filesystem::path output,
         const std::vector<std::string>& launcher = {})
      : output_(std::move(output)) {
    std::vector<std::string> argv = launcher;
    argv.push_back(FOLIAN_BINARY);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::vector<std::string> environment = ChildEnvironment(changes);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ > 0) exited_ = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
  }
  ~Viewer() { Kill(); }
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  // The exit code; -1 when it could not be started, did not end within `timeout`, or was killed.
  int Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0 || !exited_) return -1;
    pollfd ended{exited_.Get(), POLLIN, 0};
    if (::poll(&ended, 1, static_cast<int>(timeout.count())) != 1) return -1;
    int status = 0;
    const pid_t reaped = ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return reaped > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Ends a child that still runs with SIGKILL: it gets no chance to finish anything.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  std::string Output() const { return ReadWhole(output_); }

 private:
  std::filesystem::path output_;
  pid_t pid_ = 0;
  UniqueFd exited_;
};
