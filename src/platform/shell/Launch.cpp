// Starting the help viewer, the browser and documents: xdg-open with one argument, started by the
// backend with an argument vector and never through a shell.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FileErrors.h"
#include "ShellState.h"
#include "platform/device.h"
#include "platform/file.h"
#include "platform/shell.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(std::u16string_view text) { return fs::path(text).string(); }

std::u16string LowerBaseName(std::u16string_view program) {
  const std::size_t cut = program.find_last_of(u"/\\");
  std::u16string name(cut == std::u16string_view::npos ? program : program.substr(cut + 1));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; });
  return name;
}

std::string PercentEncoded(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// A local path, perhaps followed by "#topic", becomes a file URL that keeps the topic; anything
// else (a web address) stays as it is.
std::string BrowserTarget(const std::string& text) {
  if (text.empty() || text.front() != '/') return text;
  std::error_code error;
  if (fs::exists(text, error)) return "file://" + PercentEncoded(text);
  const std::size_t hash = text.rfind('#');
  if (hash == std::string::npos) return "file://" + PercentEncoded(text);
  return "file://" + PercentEncoded(text.substr(0, hash)) + text.substr(hash);
}

// The help viewer's "file:name#topic" names a page in the data folder.
std::string HelpTarget(const std::string& text) {
  std::string rest = text.rfind("file:", 0) == 0 ? text.substr(5) : text;
  if (!rest.empty() && rest.front() != '/') {
    WCHAR folder[MAX_PATH] = {};
    if (SHGetSpecialFolderPath(nullptr, folder, CSIDL_WINDOWS, FALSE)) rest = (fs::path(folder) / rest).string();
  }
  return BrowserTarget(rest);
}

std::optional<std::vector<std::string>> CommandFor(std::u16string_view program, std::u16string_view argument,
                                                   bool openOthers) {
  const std::u16string name = LowerBaseName(program);
  if (name == u"iexplore.exe" || name == u"peghelp.exe") {
    if (argument.empty()) return std::nullopt;
    const std::string target = name == u"iexplore.exe" ? BrowserTarget(Utf8(argument)) : HelpTarget(Utf8(argument));
    return std::vector<std::string>{"xdg-open", target};
  }
  if (!openOthers || program.empty() || !argument.empty()) return std::nullopt;
  return std::vector<std::string>{"xdg-open", BrowserTarget(Utf8(program))};
}

// False, with the reason for GetLastError, when the program cannot be started.
bool Start(std::vector<std::string> argv) {
  Device::Current().Shell().RecordLaunch(argv);
  const int error = Device::Current().Backend().Launch(argv);
  if (error != 0) SetLastError(static_cast<DWORD>(ErrorFromErrno(error)));
  return error == 0;
}

}  // namespace

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info) {
  if (info == nullptr || info->lpFile == nullptr) return FALSE;
  auto argv = CommandFor(info->lpFile, info->lpParameters != nullptr ? info->lpParameters : u"", true);
  const bool started = argv && Start(std::move(*argv));
  // As on the device, a value above 32 in hInstApp means success; 2 is "file not found".
  info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(started ? 33 : 2));
  info->hProcess = nullptr;
  return started ? TRUE : FALSE;
}

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void*, void*, BOOL, DWORD, LPVOID, LPCWSTR, void*,
                    PROCESS_INFORMATION* processInformation) {
  std::u16string_view program = application != nullptr ? application : u"";
  std::u16string_view argument = commandLine != nullptr ? commandLine : u"";
  if (program.empty()) {
    // No program named: it is the command line's first word.
    const std::size_t space = argument.find(u' ');
    program = argument.substr(0, space);
    argument = space == std::u16string_view::npos ? std::u16string_view() : argument.substr(space + 1);
  }
  if (processInformation != nullptr) *processInformation = PROCESS_INFORMATION{};
  auto argv = CommandFor(program, argument, false);
  return argv && Start(std::move(*argv)) ? TRUE : FALSE;
}
