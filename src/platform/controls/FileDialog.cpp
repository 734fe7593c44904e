// The plain open and save dialogs of the device: one folder at a time in a list box.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ShellState.h"
#include "platform/device.h"
#include "platform/dialog.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/shell.h"
#include "platform/system.h"

namespace {

constexpr UINT kNameId = 100;
constexpr UINT kFolderId = 101;
constexpr UINT kListId = 102;
// The row that leads to the parent folder; Accept recognises it by this name.
constexpr std::u16string_view kUp = u"../";

constexpr DWORD kShown = WS_CHILD | WS_VISIBLE;
constexpr DWORD kList = kShown | LBS_NOTIFY | WS_TABSTOP | WS_BORDER;
// The folder path is shown in a disabled, read-only edit, so it is no tab stop and takes no
// typing.
constexpr DWORD kFolder = kShown | ES_READONLY | ES_AUTOHSCROLL | WS_DISABLED;

// Positions are in dialog units. Fit later widens every control and stretches the list once the
// dialog is full screen.
constexpr std::array kOpenControls{
    DialogControl{ClassEdit, u"", kFolderId, 2, 2, 96, 11, kFolder},
    DialogControl{ClassListBox, u"", kListId, 2, 16, 96, 86, kList},
};
constexpr std::array kSaveControls{
    DialogControl{ClassStatic, u"Name:", IDC_STATIC, 2, 2, 96, 8, kShown},
    DialogControl{ClassEdit, u"", kNameId, 2, 11, 96, 11, kShown | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP},
    DialogControl{ClassEdit, u"", kFolderId, 2, 25, 96, 11, kFolder},
    DialogControl{ClassListBox, u"", kListId, 2, 39, 96, 63, kList},
};
// Both templates use "System" at 8 points, which CreateDialogFont maps to the device's own
// sans-serif.
constexpr DialogTemplate kOpenTemplate{u"Open", WS_POPUP | WS_CAPTION, 0, 0, 103, 105, u"System", 8, kOpenControls};
constexpr DialogTemplate kSaveTemplate{u"Save As", WS_POPUP | WS_CAPTION, 0, 0, 103, 105, u"System", 8, kSaveControls};

struct Entry {
  std::u16string name;
  bool folder;
};

// Lives on Run's stack for the whole modal loop and is reached from the dialog through DWL_USER.
// `request` is the caller's structure, and only Finish writes into it.
struct FileDialogState {
  OPENFILENAMEW* request = nullptr;
  bool save = false;
  HWND dialog = nullptr;
  std::u16string folder;
  std::vector<std::u16string> patterns;
  // The rows match the list's indices: the up row, then folders, then files.
  std::vector<Entry> entries;  // in list order, "../" first below the root
};

// Valid only after Initialise has stored the pointer.
FileDialogState& StateOf(HWND dialog) {
  return *reinterpret_cast<FileDialogState*>(GetWindowLongPtrW(dialog, DWL_USER));
}

// Adds one slash unless the folder already ends with one: ("/", "a") gives "/a", and ("/docs",
// "a") gives "/docs/a".
std::u16string Join(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (path.empty() || path.back() != u'/') path += u'/';
  return path += name;
}

// Trailing slashes are ignored, and a path directly under the root, or one with no slash, has "/"
// as its parent. Examples: "/docs/a/" gives "/docs", and "/docs" gives "/".
std::u16string Parent(std::u16string_view path) {
  while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string_view::npos || slash == 0 ? std::u16string(u"/")
                                                          : std::u16string(path.substr(0, slash));
}

DWORD AttributesOf(const std::u16string& path) { return GetFileAttributesW(path.c_str()); }

// A path that cannot be read counts as no folder.
bool IsFolder(const std::u16string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Walks up until it reaches a folder that exists, stopping at the root: "/docs/gone/x" with only
// "/docs" present gives "/docs".
std::u16string NearestFolder(std::u16string path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  while (path != u"/" && !IsFolder(path)) path = Parent(path);
  return path;
}

// Lets unique_ptr close the search handle on every way out of Find.
struct SearchCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};

// The visible entries of `folder` that match `pattern`, in name order.
std::vector<WIN32_FIND_DATAW> Find(const std::u16string& folder, std::u16string_view pattern) {
  // Hidden entries and names that start with a dot are skipped, which also drops the folder's own
  // dot entries.
  std::vector<WIN32_FIND_DATAW> found;
  WIN32_FIND_DATAW data{};
  const std::u16string pathPattern = Join(folder, pattern);
  HANDLE handle = FindFirstFileW(pathPattern.c_str(), &data);
  if (handle == INVALID_HANDLE_VALUE) return found;
  const std::unique_ptr<void, SearchCloser> search(handle);
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && data.cFileName[0] != u'.') found.push_back(data);
  } while (FindNextFileW(handle, &data));
  return found;
}

// Rebuilds the entries and the list from scratch. Folders are always listed; files only when they
// match one of the patterns, or any file when there are no patterns. `select` picks the row with
// that name, else the first row.
void ShowFolder(FileDialogState& state, std::u16string folder, std::u16string_view select) {
  state.folder = NearestFolder(std::move(folder));
  state.entries.clear();
  if (state.folder != u"/") state.entries.push_back({std::u16string(kUp), true});
  // Names matching any pattern are gathered first, so each file in the full listing can be checked
  // by name.
  std::set<std::u16string> matching;
  for (const std::u16string& pattern : state.patterns) {
    for (const WIN32_FIND_DATAW& data : Find(state.folder, pattern)) matching.insert(data.cFileName);
  }
  std::vector<Entry> files;
  for (const WIN32_FIND_DATAW& data : Find(state.folder, u"*")) {
    // Files wait in their own vector, so all folders come before all files in the list.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      state.entries.push_back({data.cFileName, true});
    } else if (state.patterns.empty() || matching.contains(data.cFileName)) {
      files.push_back({data.cFileName, false});
    }
  }
  state.entries.insert(state.entries.end(), files.begin(), files.end());

  SetDlgItemTextW(state.dialog, kFolderId, state.folder.c_str());
  SendDlgItemMessageW(state.dialog, kListId, LB_RESETCONTENT, 0, 0);
  // -1 clears the selection; only at the root can a folder have no rows at all.
  int selected = state.entries.empty() ? -1 : 0;
  for (std::size_t row = 0; row < state.entries.size(); ++row) {
    const Entry& entry = state.entries[row];
    // Folders are shown with a trailing slash; the up row already has one.
    const std::u16string text = entry.folder && entry.name != kUp ? entry.name + u"/" : entry.name;
    SendDlgItemMessageW(state.dialog, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (entry.name == select) selected = static_cast<int>(row);
  }
  SendDlgItemMessageW(state.dialog, kListId, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The caller's title when it is not empty, else the default title for the mode.
std::u16string TitleOf(const FileDialogState& state) {
  const LPCWSTR title = state.request->lpstrTitle;
  return title != nullptr && title[0] != u'\0' ? title : state.save ? u"Save As" : u"Open";
}

void Tell(const FileDialogState& state, const std::u16string& text) {
  MessageBoxW(state.dialog, text.c_str(), TitleOf(state).c_str(), MB_OK | MB_ICONERROR);
}

// Hands `path` back and ends the dialog; a path that the buffer cannot hold is refused.
void Finish(FileDialogState& state, const std::u16string& path) {
  // The buffer must hold the path and its terminator, so nMaxFile 10 takes at most 9 units.
  // nFileOffset points just past the last slash. nFileExtension points past the last dot in the
  // name, or at the terminator when the name has no dot.
  OPENFILENAMEW& request = *state.request;
  if (request.lpstrFile == nullptr || path.size() >= request.nMaxFile) {
    Tell(state, u"The path is too long.");
    return;
  }
  path.copy(request.lpstrFile, path.size());
  request.lpstrFile[path.size()] = u'\0';
  const std::size_t name = path.rfind(u'/') + 1;
  const std::size_t dot = path.rfind(u'.');
  request.nFileOffset = static_cast<WORD>(name);
  // A dot that lies in a folder name, before the file name, is not an extension.
  request.nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot > name ? dot + 1 : path.size());
  EndDialog(state.dialog, IDOK);
}

// Saves under `name` (relative to the folder shown, or a whole path): a folder is entered
// instead, a missing folder refused, and an existing file replaced only when the user agrees.
void Save(FileDialogState& state, std::u16string name) {
  // An empty name does nothing.
  if (name.empty()) return;
  const OPENFILENAMEW& request = *state.request;
  std::u16string path = name.front() == u'/' ? name : Join(state.folder, name);
  const std::size_t start = path.rfind(u'/') + 1;
  // The default extension is added only when the name has no dot after its first character. So
  // "a.b" stays as it is, but ".profile" gets the extension.
  if (path.find(u'.', start + 1) == std::u16string::npos && request.lpstrDefExt != nullptr &&
      request.lpstrDefExt[0] != u'\0') {
    path += u'.';
    path += request.lpstrDefExt;
  }
  // A name that is a folder is entered instead of saved, and the name edit is cleared.
  if (IsFolder(path)) {
    SetDlgItemTextW(state.dialog, kNameId, u"");
    ShowFolder(state, path, u"");
    return;
  }
  const std::u16string folder = Parent(path);
  // The parent folder is checked only when the caller asks for it with OFN_PATHMUSTEXIST.
  if ((request.Flags & OFN_PATHMUSTEXIST) && !IsFolder(folder)) {
    Tell(state, u"The folder " + folder + u" does not exist.");
    return;
  }
  // Any existing entry triggers the question, and any answer but Yes leaves the dialog open.
  if ((request.Flags & OFN_OVERWRITEPROMPT) && AttributesOf(path) != INVALID_FILE_ATTRIBUTES) {
    const std::u16string question = path.substr(start) + u" already exists.\nDo you want to replace it?";
    if (MessageBoxW(state.dialog, question.c_str(), TitleOf(state).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES) return;
  }
  Finish(state, path);
}

// Reads at most MAX_PATH units, the terminator included.
std::u16string NameText(HWND dialog) {
  WCHAR name[MAX_PATH] = {};
  GetDlgItemTextW(dialog, kNameId, name, MAX_PATH);
  return name;
}

// The action key or the left soft key: on the list, enter the folder or take the file; in the
// save dialog's name edit, save under the typed name.
void Accept(FileDialogState& state) {
  HWND list = GetDlgItem(state.dialog, kListId);
  const auto row = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  // The open dialog always acts on the list. The save dialog acts on the list only while the list
  // has the focus, and otherwise on the typed name.
  const bool onList = GetFocus() == list || !state.save;
  if (onList && row >= 0 && row < static_cast<int>(state.entries.size())) {
    const Entry entry = state.entries[static_cast<std::size_t>(row)];
    if (entry.name == kUp) {
      // Going up selects the folder just left: from "/docs/a", the row "a" is selected in "/docs".
      const std::u16string child = state.folder.substr(state.folder.rfind(u'/') + 1);
      ShowFolder(state, Parent(state.folder), child);
    } else if (entry.folder) {
      ShowFolder(state, Join(state.folder, entry.name), u"");
    } else if (state.save) {
      // Picking a file in the save dialog copies its name to the edit and saves under it at once,
      // with the overwrite question when the caller asks for it.
      SetDlgItemTextW(state.dialog, kNameId, entry.name.c_str());
      Save(state, entry.name);
    } else {
      Finish(state, Join(state.folder, entry.name));
    }
    return;
  }
  if (state.save) Save(state, NameText(state.dialog));
}

// Full screen, controls as wide as the screen, the list down to the bottom.
void Fit(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect{};
    GetWindowRect(child, &rect);
    POINT topLeft{rect.left, rect.top};
    ScreenToClient(dialog, &topLeft);
    const bool list = GetDlgCtrlID(child) == static_cast<int>(kListId);
    // The list keeps a bottom margin equal to its left margin, and every control keeps its left
    // margin on the right as well. Example: a 240x300 client with the list at (2,39) gives a list
    // 236 wide and 259 high.
    const int height = list ? client.bottom - topLeft.y - topLeft.x : rect.bottom - rect.top;
    MoveWindow(child, topLeft.x, topLeft.y, client.right - 2 * topLeft.x, height, TRUE);
  }
}

void Initialise(HWND dialog, FileDialogState& state) {
  state.dialog = dialog;
  // The pointer is stored first, because every later message reaches the state through DWL_USER.
  SetWindowLongPtrW(dialog, DWL_USER, reinterpret_cast<LONG_PTR>(&state));
  SetWindowTextW(dialog, TitleOf(state).c_str());
  // Asks the shell to size the dialog to the full screen; Fit then spreads the controls across it.
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  SHInitDialog(&init);
  std::vector<SoftKey> keys{
      SoftKey{IDOK, state.save ? u"Save" : u"Open", nullptr, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE},
      SoftKey{IDCANCEL, u"Cancel", nullptr, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE},
  };
  HWND bar = Device::Current().Shell().Bars().Create(dialog, std::move(keys), nullptr);
  // The soft-key bar takes over the Back key without its default action and tells the dialog with
  // WM_HOTKEY.
  const WORD both = SHMBOF_NODEFAULT | SHMBOF_NOTIFY;
  if (bar != nullptr) SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TBACK, MAKELPARAM(both, both));
  Fit(dialog);

  // Only the patterns of the filter that the request selects are used.
  state.patterns = SelectedFileFilter(*state.request).patterns;
  const OPENFILENAMEW& request = *state.request;
  // A path in lpstrFile gives both the starting folder and the name to select. A bare name falls
  // back to lpstrInitialDir, then to the documents folder, then to the root.
  const std::u16string_view file = request.lpstrFile != nullptr ? request.lpstrFile : u"";
  const std::size_t slash = file.rfind(u'/');
  const std::u16string_view name = slash == std::u16string_view::npos ? file : file.substr(slash + 1);
  std::u16string folder;
  if (slash != std::u16string_view::npos) {
    folder = Parent(file);
  } else if (request.lpstrInitialDir != nullptr && request.lpstrInitialDir[0] != u'\0') {
    folder = request.lpstrInitialDir;
  } else {
    WCHAR documents[MAX_PATH] = {};
    folder = SHGetSpecialFolderPath(nullptr, documents, CSIDL_PERSONAL, FALSE) ? documents : u"/";
  }
  ShowFolder(state, folder, name);
  // The save dialog starts with the name in the edit and the focus on it; the open dialog puts the
  // focus on the list.
  if (state.save) {
    const std::u16string text(name);
    SetDlgItemTextW(dialog, kNameId, text.c_str());
    SetFocus(GetDlgItem(dialog, kNameId));
  } else {
    SetFocus(GetDlgItem(dialog, kListId));
  }
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(dialog, *reinterpret_cast<FileDialogState*>(lParam));
      // Answers FALSE because Initialise has already set the focus.
      return FALSE;
    case WM_SIZE:
      Fit(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) Accept(StateOf(dialog));
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_HOTKEY:
      // Only the Back key is handled here: it is handed to the focused window, where an edit
      // erases with it.
      if (HIWORD(static_cast<std::uintptr_t>(lParam)) != VK_TBACK) return FALSE;
      SHSendBackToFocusWindow(message, wParam, lParam);
      return TRUE;
    default:
      return FALSE;
  }
}

// Modal: the state on this stack outlives the dialog, because DialogBoxIndirectParamW returns only
// after EndDialog. The answer is TRUE only when the dialog ended with IDOK.
BOOL Run(OPENFILENAMEW* request, bool save) {
  if (request == nullptr) return FALSE;
  FileDialogState state;
  state.request = request;
  state.save = save;
  return DialogBoxIndirectParamW(nullptr, save ? &kSaveTemplate : &kOpenTemplate, request->hwndOwner, &FileDialogProc,
                                 reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace

// Answers TRUE with the chosen path in lpstrFile when the user opens a file.
BOOL GetOpenFileNameW(OPENFILENAMEW* request) { return Run(request, false); }

// Answers TRUE with the chosen path in lpstrFile when the user saves, after any overwrite question
// the caller asked for.
BOOL GetSaveFileNameW(OPENFILENAMEW* request) { return Run(request, true); }
