#include "dialogs/Help.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "dialogs/RecordSizes.h"
#include "platform/file.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "settings/PlatformFacts.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTopicCapacity = 260;

std::u16string LoadTopic(UINT id) {
  WCHAR topic[kTopicCapacity] = {};
  LoadStringW(nullptr, id, topic, kTopicCapacity);
  return topic;
}

// The folder of the running executable; empty when it cannot be told.
std::u16string ExecutableFolder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? std::u16string() : exe.parent_path().u16string();
}

bool FileExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The help page beside the executable, else the one in the data folder.
std::u16string HelpPagePath() {
  const std::u16string beside = ExecutableFolder() + u"/" + kHelpPageName;
  if (FileExists(beside)) return beside;
  WCHAR folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPath(nullptr, folder, CSIDL_WINDOWS, FALSE) || folder[0] == u'\0') {
    return std::u16string(u"/Windows/") + kHelpPageName;
  }
  return std::u16string(folder) + u"/" + kHelpPageName;
}

// Says that the help could not be shown, and why, from the error of the failed start.
void ReportHelpNotShown(HWND owner) {
  const DWORD error = GetLastError();
  std::u16string text = u"Help cannot be shown: xdg-open, which opens the help page in the browser, ";
  if (error == static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) {
    text += u"was not found. Install xdg-utils.";
  } else if (error == static_cast<DWORD>(ERROR_ACCESS_DENIED)) {
    text += u"may not be run.";
  } else {
    text += u"could not be started.";
  }
  MessageBoxW(owner, text.c_str(), u"Help", MB_ICONERROR);
}

}  // namespace

void ShowHelp(HWND owner, UINT topicStringId) {
  const std::u16string topic = LoadTopic(topicStringId);
  DetectPlatform();
  bool started = false;
  if (IsPocketPC) {
    // The help viewer finds a bare file name in the data folder.
    std::u16string address = std::u16string(u"file:") + kHelpPageName + u"#" + topic;
    PROCESS_INFORMATION process{};
    started = CreateProcessW(u"peghelp.exe", address.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                             &process) != FALSE;
  } else {
    const std::u16string page = HelpPagePath() + u"#" + topic;
    started = OpenInBrowser(page.c_str()) != FALSE;
  }
  if (!started) ReportHelpNotShown(owner);
}

BOOL OpenInBrowser(LPCWSTR pathOrAddress) {
  SHELLEXECUTEINFO info{};
  info.cbSize = kShellExecuteInfoSize;
  info.lpFile = u"/Windows/iexplore.exe";
  info.lpParameters = pathOrAddress;
  return ShellExecuteEx(&info);
}
