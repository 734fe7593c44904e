// The open route by platform, and the built-in "Select" dialog of the Smartphone: a listing of one
// folder, folders first, that the user walks with the keypad until a document is chosen.
#include "dialogs/DocumentBrowser.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/DialogHelpers.h"
#include "dialogs/FolderListing.h"
#include "dialogs/RecordSizes.h"
#include "dialogs/SaveAsDialog.h"
#include "dialogs/SaveLocations.h"
#include "platform/Scoped.h"
#include "platform/dialog.h"
#include "platform/filedialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"
#include "settings/PlatformFacts.h"

namespace {

// Dialog result for a soft-key bar that cannot be made; ShowOpenDialog turns every result other
// than kChosen into FALSE.
constexpr INT_PTR kNoSoftKeys = -10;
constexpr INT_PTR kChosen = 1;
constexpr INT_PTR kCancelled = 2;
constexpr DWORD kDialogFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
constexpr DWORD kListExtendedStyle = 0x20000000 | LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT;
constexpr int SM_CXVSCROLL = 2;
constexpr int kCaptionLength = 260;

// The menu resource gives every "Type" entry IDCANCEL and every location IDM_SELECT_LOCATION; the
// dialog numbers them apart when it starts, so that each can do what it says.
constexpr UINT kTypeFirst = 45120;
// The location entries become 45130 to 45133; GoTo reads command - kLocationFirst as a Location.
constexpr UINT kLocationFirst = 45130;
// The order must match the order of the IDM_SELECT_LOCATION entries in the menu, because
// NumberMenuEntries numbers them in menu order; kLocationCount caps how many get numbered.
enum Location { kUpFolder, kMyDevice, kStorageCard, kMyDocuments, kLocationCount };

// The patterns of the "Type" entries, in menu order: all files, any e-book, PDF, text.
const std::array<std::vector<std::u16string>, 4> kTypePatterns{{
    {u"*"},
    {u"*.pdf", u"*.txt"},
    {u"*.pdf"},
    {u"*.txt"},
}};

// The position of each command is the SortOrder value it selects: Command casts the index to
// SortOrder and CheckSort compares the index with it, so this order must follow the enum.
constexpr std::array<UINT, 4> kSortCommands{IDM_SORT_BY_NAME, IDM_SORT_BY_DATE, IDM_SORT_BY_SIZE, IDM_SORT_BY_TYPE};

// What the left soft key (IDOK) does now; the value also indexes the captions in SetLeftKey.
enum class LeftKey { UpFolder, Expand, Select };

// What one run of the dialog keeps; it lives on the stack of ShowOpenDialog.
struct SelectState {
  // Borrowed from the caller of ShowOpenDialog; Choose writes the chosen path into its lpstrFile.
  OPENFILENAMEW* request = nullptr;
  HWND dialog = nullptr;
  HWND list = nullptr;
  HMENU menu = nullptr;  // the pop-up of the "Menu" soft key
  ScopedFont labelFont;
  std::u16string folder;
  FileFilter filter;
  std::vector<std::u16string> typeNames;  // the "Type" entries' texts, in menu order
  // The list view holds no rows of its own: row n is entry n of this listing, and FillCell fills
  // cells from it on demand.
  FolderListing listing;
  SortOrder order = SortOrder::Name;
  LeftKey leftKey = LeftKey::UpFolder;
};

// The state of the one Select dialog there is.
SelectState* selectState = nullptr;

// Only ASCII capitals are folded. CheckType uses it to compare the filter's patterns with the
// lower-case ones of kTypePatterns.
std::u16string Lowered(std::u16string_view text) {
  std::u16string lowered(text);
  for (char16_t& c : lowered) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  }
  return lowered;
}

// Falls back to the root "/" when the shell cannot give the documents folder.
std::u16string DocumentsFolder() {
  WCHAR path[MAX_PATH] = {};
  return SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, FALSE) ? std::u16string(path) : std::u16string(u"/");
}

// `path` when it is a folder, else the nearest folder that holds it.
std::u16string NearestFolder(std::u16string path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  while (path != u"/" && !IsFolder(path)) path = ParentFolder(path);
  // Trailing slashes are removed first, so "/docs/" is tested as "/docs"; the climb stops at the
  // root even when nothing on the way is a folder.
  return path;
}

// LoadStringW returns 0 when the string is missing, and the fallback is used then.
std::u16string LoadCaption(HINSTANCE module, UINT id, std::u16string_view fallback) {
  WCHAR text[kCaptionLength] = {};
  return LoadStringW(module, id, text, kCaptionLength) > 0 ? std::u16string(text) : std::u16string(fallback);
}

// Loads the caption IDS_SELECT (or "Select") and appends the filter name in brackets, e.g. "Select
// [PDF]".
void ShowTitle(const SelectState& state) {
  const std::u16string title =
      LoadCaption(state.request->hInstance, IDS_SELECT, u"Select") + u" [" + state.filter.name + u"]";
  SetWindowTextW(state.dialog, title.c_str());
}

// The IDM_SELECT_MENU button of the bar keeps its pop-up menu in lParam. Because info starts
// zeroed, the result is null when the button cannot be read.
HMENU MenuOf(HWND dialog) {
  TBBUTTONINFOW info{};
  info.cbSize = kButtonInfoSize;
  info.dwMask = TBIF_LPARAM;
  SendMessageW(SHFindMenuBar(dialog), TB_GETBUTTONINFO, IDM_SELECT_MENU, reinterpret_cast<LPARAM>(&info));
  return reinterpret_cast<HMENU>(info.lParam);
}

// Gives the entry at `position` the command `command`, keeping its text; returns the text.
std::u16string Renumber(HMENU menu, int position, UINT command) {
  WCHAR text[kCaptionLength] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  info.fMask = MIIM_TYPE;
  info.dwTypeData = text;
  info.cch = kCaptionLength;
  GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
  DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
  InsertMenuW(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING, command, text);
  return text;
}

// Scans each top-level entry: in any submenu, IDCANCEL entries become kTypeFirst + n, up to four
// across all submenus, and their texts are kept as typeNames; top-level IDM_SELECT_LOCATION
// entries become kLocationFirst + n, up to four. This must run before CheckType and CheckSort,
// which address the new commands.
void NumberMenuEntries(SelectState& state) {
  int locations = 0;
  for (int position = 0; position < GetMenuItemCount(state.menu); ++position) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_SUBMENU;
    GetMenuItemInfoW(state.menu, static_cast<UINT>(position), TRUE, &info);
    if (info.hSubMenu != nullptr) {
      for (int entry = 0; entry < GetMenuItemCount(info.hSubMenu) && state.typeNames.size() < kTypePatterns.size();
           ++entry) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_ID;
        GetMenuItemInfoW(info.hSubMenu, static_cast<UINT>(entry), TRUE, &item);
        if (item.wID != static_cast<UINT>(IDCANCEL)) continue;
        const UINT command = kTypeFirst + static_cast<UINT>(state.typeNames.size());
        state.typeNames.push_back(Renumber(info.hSubMenu, entry, command));
      }
    } else if (info.wID == IDM_SELECT_LOCATION && locations < kLocationCount) {
      Renumber(state.menu, position, kLocationFirst + static_cast<UINT>(locations++));
    }
  }
}

// Checks the type whose patterns are the filter's, and no other.
void CheckType(const SelectState& state) {
  // The filter's patterns are lowered and compared in order with each type's list, so {"*.PDF"}
  // checks type 2, while {"*.txt", "*.pdf"} checks none.
  std::vector<std::u16string> wanted;
  for (const std::u16string& pattern : state.filter.patterns) wanted.push_back(Lowered(pattern));
  for (std::size_t type = 0; type < state.typeNames.size(); ++type) {
    const bool same = kTypePatterns[type] == wanted;
    CheckMenuItem(state.menu, kTypeFirst + static_cast<UINT>(type), same ? MF_CHECKED : MF_UNCHECKED);
  }
}

void CheckSort(const SelectState& state) {
  for (std::size_t order = 0; order < kSortCommands.size(); ++order) {
    const bool chosen = order == static_cast<std::size_t>(state.order);
    CheckMenuItem(state.menu, kSortCommands[order], chosen ? MF_CHECKED : MF_UNCHECKED);
  }
}

// Searching from -1 gives the first selected row, or -1 when none is selected.
int SelectedRow(const SelectState& state) {
  return static_cast<int>(SendMessageW(state.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// Null for -1 or for any row outside the current listing.
const FolderEntry* EntryAt(const SelectState& state, int row) {
  const std::vector<FolderEntry>& entries = state.listing.Entries();
  return row >= 0 && row < static_cast<int>(entries.size()) ? &entries[static_cast<std::size_t>(row)] : nullptr;
}

void SetLeftKey(SelectState& state, LeftKey key) {
  static constexpr UINT kCaptions[] = {IDS_UP_FOLDER, IDS_EXPAND, IDS_SELECT};
  state.leftKey = key;
  SetSoftKey(state.dialog, IDOK, IDOK, kCaptions[static_cast<int>(key)]);
}

// No row gives Up Folder, a folder gives Expand, and a document gives Select.
void SetLeftKeyFor(SelectState& state, int row) {
  const FolderEntry* entry = EntryAt(state, row);
  SetLeftKey(state, entry == nullptr ? LeftKey::UpFolder : entry->folder ? LeftKey::Expand : LeftKey::Select);
}

// Row -1 with state 0 clears selection and focus from every row; only a real row is scrolled into
// view.
void SelectRow(const SelectState& state, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = row >= 0 ? item.stateMask : 0;
  SendMessageW(state.list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  if (row >= 0) SendMessageW(state.list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// Lists `folder` (or the nearest folder that holds it) with the row called `name` selected, else
// the first row.
void ShowFolder(SelectState& state, std::u16string_view folder, std::u16string_view name) {
  // NearestFolder means a missing folder lists its nearest existing parent instead of an empty
  // view.
  state.folder = NearestFolder(std::u16string(folder));
  state.listing.Load(state.folder, state.filter.patterns);
  state.listing.Sort(state.order);
  SetDlgItemTextW(state.dialog, IDC_SELECT_FOLDER, state.folder.c_str());
  const int count = static_cast<int>(state.listing.Entries().size());
  // The old selection is cleared before the item count changes, so no row index from the previous
  // listing stays selected.
  SelectRow(state, -1);
  SendMessageW(state.list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
  const int found = state.listing.Find(name);
  // The named entry if found, else the first row, else -1 for an empty folder; -1 then leaves the
  // left key as Up Folder.
  const int row = found >= 0 ? found : count > 0 ? 0 : -1;
  SelectRow(state, row);
  SetLeftKeyFor(state, row);
}

// Re-lists the same folder after the filter or sort order changes and keeps the selected entry by
// name rather than by position.
void ShowSameRow(SelectState& state) {
  const FolderEntry* entry = EntryAt(state, SelectedRow(state));
  // A copy, so the view that ShowFolder receives does not point into the member it reassigns.
  const std::u16string folder = state.folder;
  ShowFolder(state, folder, entry != nullptr ? entry->name : std::u16string());
}

// Does nothing at the root. Otherwise it lists the parent with the folder just left selected; e.g.
// "/docs/books" shows the parent of "/docs/books" with "books" selected.
void GoUp(SelectState& state) {
  if (state.folder == u"/") return;
  const std::size_t slash = state.folder.rfind(u'/');
  const std::u16string child = slash == std::u16string::npos ? std::u16string() : state.folder.substr(slash + 1);
  ShowFolder(state, ParentFolder(state.folder), child);
}

// Hands the path of the document back; a path that the caller's buffer cannot hold is refused.
void Choose(SelectState& state, const std::u16string& path) {
  OPENFILENAMEW& request = *state.request;
  if (request.lpstrFile == nullptr || path.size() >= request.nMaxFile) {
    MessageBoxW(state.dialog, u"The path of this document is too long.", u"Error", MB_OK | MB_ICONERROR);
    return;
  }
  path.copy(request.lpstrFile, path.size());
  request.lpstrFile[path.size()] = u'\0';
  EndDialog(state.dialog, kChosen);
}

// Enters the folder of `row` or chooses its document.
void Activate(SelectState& state, int row) {
  const FolderEntry* entry = EntryAt(state, row);
  if (entry == nullptr) return;
  const std::u16string path = JoinPath(state.folder, entry->name);
  if (entry->folder) {
    ShowFolder(state, path, u"");
  } else {
    Choose(state, path);
  }
}

// EnumStorageCards callback that keeps only the first card path it is given.
void FirstCard(void* context, LPCWSTR path) {
  auto* first = static_cast<std::u16string*>(context);
  if (first->empty()) *first = path;
}

// Storage Card does nothing when no card is found; unknown locations are ignored.
void GoTo(SelectState& state, int location) {
  switch (location) {
    case kUpFolder:
      GoUp(state);
      break;
    case kMyDevice:
      ShowFolder(state, u"/", u"");
      break;
    case kStorageCard: {
      std::u16string card;
      EnumStorageCards(&FirstCard, &card);
      if (!card.empty()) ShowFolder(state, card, u"");
      break;
    }
    case kMyDocuments:
      ShowFolder(state, DocumentsFolder(), u"");
      break;
    default:
      break;
  }
}

// Command only passes a type below typeNames.size(), so the index is valid for both arrays.
void ChooseType(SelectState& state, std::size_t type) {
  state.filter = FileFilter{state.typeNames[type], kTypePatterns[type]};
  ShowTitle(state);
  CheckType(state);
  ShowSameRow(state);
}

// Only for a document, and only when its path and terminator fit MAX_PATH; file is zero-filled, so
// the copy stays terminated. The caller's filter and module are passed on.
void ShowProperties(const SelectState& state) {
  const FolderEntry* entry = EntryAt(state, SelectedRow(state));
  if (entry == nullptr || entry->folder) return;
  const std::u16string path = JoinPath(state.folder, entry->name);
  if (path.size() >= static_cast<std::size_t>(MAX_PATH)) return;
  WCHAR file[MAX_PATH] = {};
  path.copy(file, path.size());
  OPENFILENAMEW properties{};
  properties.lStructSize = kOpenFileNameSize;
  properties.hwndOwner = state.dialog;
  properties.hInstance = state.request->hInstance;
  properties.lpstrFilter = state.request->lpstrFilter;
  properties.nFilterIndex = state.request->nFilterIndex;
  properties.lpstrFile = file;
  properties.nMaxFile = MAX_PATH;
  properties.lpstrTitle = u"File Properties";
  properties.Flags = OFN_EXPLORER | OFN_PROPERTIESMODE;
  ShowPropertiesDialog(&properties);
}

void NotAvailable(HWND dialog, LPCWSTR text) { MessageBoxW(dialog, text, u"Warning", MB_OK | MB_ICONWARNING); }

// Checked in this order: type range, location range, sort commands, then the fixed commands. The
// type range is bounded by typeNames.size(), so commands of unnumbered types never match it.
void Command(SelectState& state, UINT command) {
  if (command >= kTypeFirst && command < kTypeFirst + state.typeNames.size()) {
    ChooseType(state, command - kTypeFirst);
    return;
  }
  if (command >= kLocationFirst && command < kLocationFirst + kLocationCount) {
    GoTo(state, static_cast<int>(command - kLocationFirst));
    return;
  }
  for (std::size_t order = 0; order < kSortCommands.size(); ++order) {
    if (command != kSortCommands[order]) continue;
    state.order = static_cast<SortOrder>(order);
    CheckSort(state);
    ShowSameRow(state);
    return;
  }
  switch (command) {
    // The left key and Done act alike: go up when no row is selected (or Up was pressed at the
    // top), else enter or choose the selected row.
    case IDOK:
    case IDM_DONE:
      if (state.leftKey == LeftKey::UpFolder) {
        GoUp(state);
      } else {
        Activate(state, SelectedRow(state));
      }
      break;
    case IDCANCEL:
      EndDialog(state.dialog, kCancelled);
      break;
    case IDM_SELECT_PROPERTIES:
      ShowProperties(state);
      break;
    case IDM_SELECT_BEAM:
      NotAvailable(state.dialog, u"Beaming is not available on this device.");
      break;
    case IDM_SELECT_SEND:
      NotAvailable(state.dialog, u"Sending is not available on this device.");
      break;
    default:
      break;
  }
}

// Column 0 is the name, with "/" appended for folders. Column 1 is a document's size rounded up to
// whole KB: 0 bytes gives "0 KB", 1 gives "1 KB", 1025 gives "2 KB". The text is cut to cchTextMax
// - 1 characters plus a terminator.
void FillCell(const SelectState& state, LVITEMW& item) {
  const FolderEntry* entry = EntryAt(state, item.iItem);
  if (entry == nullptr || item.pszText == nullptr || item.cchTextMax <= 0) return;
  std::u16string text;
  if (item.iSubItem == 0) {
    text = entry->folder ? entry->name + u"/" : entry->name;
  } else if (item.iSubItem == 1 && !entry->folder) {
    for (char digit : std::to_string((entry->size + 1023) / 1024)) text += static_cast<char16_t>(digit);
    text += u" KB";
  }
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
  text.copy(item.pszText, length);
  item.pszText[length] = u'\0';
}

void Notify(SelectState& state, NMHDR& header) {
  switch (header.code) {
    case LVN_GETDISPINFOW:
      FillCell(state, reinterpret_cast<NMLVDISPINFOW&>(header).item);
      break;
    case LVN_ODSTATECHANGED: {
      const auto& change = reinterpret_cast<const NMLVODSTATECHANGE&>(header);
      // The owner-data list reports a range of changed rows, and exactly that range is redrawn.
      SendMessageW(state.list, LVM_REDRAWITEMS, static_cast<WPARAM>(change.iFrom), change.iTo);
      break;
    }
    case LVN_KEYDOWN: {
      const int focused =
          static_cast<int>(SendMessageW(state.list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
      // Up on the first row (or with no focused row) turns the left key into Up Folder, so
      // pressing it next leaves the folder.
      if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_UP && focused <= 0)
        SetLeftKey(state, LeftKey::UpFolder);
      break;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // Only a row that has just become selected updates the left key; deselections are ignored.
      if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) SetLeftKeyFor(state, change.iItem);
      break;
    }
    case LVN_ITEMACTIVATE:
      Activate(state, reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
      break;
    default:
      break;
  }
}

// The list keeps its top-left position, gets the same margin on the right, and reaches the bottom
// of the client area. Its one column spans the client width less the scroll-bar metric.
void FitList(const SelectState& state) {
  RECT client{};
  RECT list{};
  GetClientRect(state.dialog, &client);
  GetWindowRect(state.list, &list);
  POINT topLeft{list.left, list.top};
  ScreenToClient(state.dialog, &topLeft);
  const int width = client.right - 2 * topLeft.x;
  MoveWindow(state.list, topLeft.x, topLeft.y, width, client.bottom - topLeft.y, TRUE);
  SendMessageW(state.list, LVM_SETCOLUMNWIDTH, 0, client.right - GetSystemMetrics(SM_CXVSCROLL));
}

// selectState is set first so that later messages find this run; when the bar fails, the dialog
// ends with kNoSoftKeys before anything else is set up.
void Initialise(HWND dialog, SelectState& state) {
  selectState = &state;
  state.dialog = dialog;
  state.list = GetDlgItem(dialog, IDC_SELECT_LIST);
  if (!InitSoftKeyDialog(dialog, state.request->hInstance, IDR_SELECT_BAR, kDialogFlags, TRUE)) {
    EndDialog(dialog, kNoSoftKeys);
    return;
  }
  state.labelFont.Reset(CreateBoldUiFont());
  state.menu = MenuOf(dialog);
  NumberMenuEntries(state);
  state.filter = SelectedFileFilter(*state.request);
  ShowTitle(state);
  CheckType(state);
  CheckSort(state);
  // The folder field only displays the current path, so it is disabled.
  EnableWindow(GetDlgItem(dialog, IDC_SELECT_FOLDER), FALSE);

  SendMessageW(state.list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, kListExtendedStyle);
  RECT client{};
  GetClientRect(dialog, &client);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH;
  column.fmt = LVCFMT_LEFT;
  column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(state.list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  FitList(state);
  SetFocus(state.list);

  const int cards = EnumStorageCards(nullptr, nullptr);
  // Called with no callback, EnumStorageCards gives the number of cards; Storage Card is grayed
  // when there is none.
  EnableMenuItem(state.menu, kLocationFirst + kStorageCard, cards > 0 ? MF_ENABLED : MF_GRAYED);

  // A file path names the document to select in its folder; without one, the initial folder.
  const OPENFILENAMEW& request = *state.request;
  // E.g. "/docs/a.pdf" lists the parent of that path with "a.pdf" selected; a bare "a.pdf" lists
  // lpstrInitialDir (or the documents folder) and tries to select "a.pdf" there.
  const std::u16string_view file = request.lpstrFile != nullptr ? request.lpstrFile : u"";
  const std::size_t slash = file.rfind(u'/');
  std::u16string folder = slash != std::u16string_view::npos ? ParentFolder(file)
                          : request.lpstrInitialDir != nullptr && request.lpstrInitialDir[0] != u'\0'
                              ? std::u16string(request.lpstrInitialDir)
                              : DocumentsFolder();
  ShowFolder(state, folder, slash != std::u16string_view::npos ? file.substr(slash + 1) : file);
}

INT_PTR SelectDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Initialise(dialog, *reinterpret_cast<SelectState*>(lParam));
    // FALSE because Initialise has set the focus to the list itself.
    return FALSE;
  }
  // Messages that arrive before WM_INITDIALOG, or that belong to another dialog, are left to the
  // default handling.
  if (selectState == nullptr || selectState->dialog != dialog) return FALSE;
  SelectState& state = *selectState;
  switch (message) {
    case WM_SIZE:
      // Controls are stretched again for the new size, then the list is refitted within the
      // stretched layout.
      StretchDialogControls(dialog, state.labelFont.Get());
      FitList(state);
      return TRUE;
    case WM_COMMAND:
      Command(state, LOWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(lParam);
      // Only notifications from the file list are handled.
      if (header.idFrom != IDC_SELECT_LIST) return FALSE;
      Notify(state, header);
      return TRUE;
    }
    case WM_HOTKEY:
      return PassBackToFocus(message, wParam, lParam);
    default:
      return FALSE;
  }
}

}  // namespace

BOOL ShowOpenDialog(OPENFILENAMEW* request) {
  if (request == nullptr) return FALSE;
  // The platform must be detected before IsPocketPC is read.
  DetectPlatform();
  if (IsPocketPC) return GetOpenFileNameW(request);
  SelectState state;
  state.request = request;
  // A null module stands for the viewer's own, which holds the template, the bar and the menu.
  const INT_PTR result = DialogBoxParamW(request->hInstance, MAKEINTRESOURCEW(IDD_SELECT), request->hwndOwner,
                                         &SelectDialogProc, reinterpret_cast<LPARAM>(&state));
  // Cleared because state dies with this frame; SelectDialogProc then ignores any message still
  // carrying the handle.
  selectState = nullptr;
  return result == kChosen ? TRUE : FALSE;
}
