#include "dialogs/SaveAsDialog.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/DialogHelpers.h"
#include "dialogs/FileFormatting.h"
#include "dialogs/FileProperties.h"
#include "dialogs/Help.h"
#include "dialogs/SaveLocations.h"
#include "platform/Scoped.h"
#include "platform/codepage.h"
#include "platform/cursor.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/font.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "resources/ResourceIds.h"
#include "settings/PlatformFacts.h"

namespace {

constexpr INT_PTR kNoSoftKeys = -10;
constexpr WORD kSaveCommand = 45001;
constexpr UINT kHelpTopic = IDS_HELP_SAVE_AS;
constexpr int kNameCapacity = 261;
constexpr const WCHAR* kCaption = u"Save As";

// The one Save File As dialog there is: its request, its label font and the storage cards that
// its location list shows after "Main Memory".
struct SaveAsState {
  OPENFILENAMEW* request = nullptr;
  ScopedFont labelFont;
  std::vector<StorageCard> cards;
  std::u16string encoding;  // properties mode: the open text's encoding, or empty
};

SaveAsState& State() {
  static SaveAsState state;
  return state;
}

struct FilterPair {
  std::u16string_view description;
  std::u16string_view pattern;
};

// The pairs of NUL-terminated texts of `filter`, which an empty text ends.
std::vector<FilterPair> FilterPairs(LPCWSTR filter) {
  std::vector<FilterPair> pairs;
  while (filter != nullptr && *filter != u'\0') {
    const std::u16string_view description = filter;
    const std::u16string_view pattern = filter + description.size() + 1;
    if (pattern.empty()) break;
    pairs.push_back({description, pattern});
    filter = pattern.data() + pattern.size() + 1;
  }
  return pairs;
}

void AddEntry(HWND dialog, int list, std::u16string_view text) {
  const std::u16string entry(text);
  SendDlgItemMessageW(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
}

LRESULT Selection(HWND dialog, int list) { return SendDlgItemMessageW(dialog, list, LB_GETCURSEL, 0, 0); }

std::u16string EntryText(HWND dialog, int list, LRESULT entry) {
  std::u16string text(static_cast<std::size_t>(SendDlgItemMessageW(dialog, list, LB_GETTEXTLEN, entry, 0)), u'\0');
  SendDlgItemMessageW(dialog, list, LB_GETTEXT, entry, reinterpret_cast<LPARAM>(text.data()));
  return text;
}

// The documents folder of location `entry`: 0 is main memory, then the storage cards.
std::u16string LocationDocuments(LRESULT entry) {
  const std::vector<StorageCard>& cards = State().cards;
  if (entry > 0 && static_cast<std::size_t>(entry) <= cards.size()) return CardDocumentsFolder(cards[entry - 1]);
  return MainDocumentsFolder();
}

// The storage cards the user can save to, as the document browser offers them.
std::vector<StorageCard> WritableCards() {
  std::vector<StorageCard> cards;
  EnumStorageCards(
      [](void* context, LPCWSTR root) {
        const std::u16string_view path = root;
        static_cast<std::vector<StorageCard>*>(context)->push_back(
            {std::u16string(path.substr(path.find_last_of(u'/') + 1)), std::u16string(path)});
      },
      &cards);
  return cards;
}

bool OnCard(std::u16string_view path, const StorageCard& card) {
  return path.starts_with(card.root) && path.substr(card.root.size()).starts_with(u'/');
}

// "Main Memory" and the storage cards; the card that holds `folder` is selected.
LRESULT FillLocations(HWND dialog, std::u16string_view folder) {
  SendDlgItemMessageW(dialog, IDC_SAVE_LOCATION, LB_RESETCONTENT, 0, 0);
  AddEntry(dialog, IDC_SAVE_LOCATION, u"Main Memory");
  LRESULT selected = 0;
  const std::vector<StorageCard>& cards = State().cards;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    AddEntry(dialog, IDC_SAVE_LOCATION, cards[i].name);
    if (OnCard(folder, cards[i])) selected = static_cast<LRESULT>(i + 1);
  }
  SendDlgItemMessageW(dialog, IDC_SAVE_LOCATION, LB_SETCURSEL, selected, 0);
  return selected;
}

// "None" and the folders of the main documents folder; selected is the one that follows the
// location's documents folder `documents` in `folder`.
void FillFolders(HWND dialog, std::u16string_view folder, std::u16string_view documents) {
  SendDlgItemMessageW(dialog, IDC_SAVE_FOLDER, LB_RESETCONTENT, 0, 0);
  AddEntry(dialog, IDC_SAVE_FOLDER, u"None");
  std::u16string_view below;
  if (!documents.empty() && folder.starts_with(documents) && folder.substr(documents.size()).starts_with(u'/')) {
    below = folder.substr(documents.size() + 1);
    below = below.substr(0, below.find(u'/'));
  }
  LRESULT selected = 0;
  const std::vector<std::u16string> names = SubfolderNames(MainDocumentsFolder());
  for (std::size_t i = 0; i < names.size(); ++i) {
    AddEntry(dialog, IDC_SAVE_FOLDER, names[i]);
    if (!below.empty() && names[i] == below) selected = static_cast<LRESULT>(i + 1);
  }
  SendDlgItemMessageW(dialog, IDC_SAVE_FOLDER, LB_SETCURSEL, selected, 0);
}

// The filter descriptions; selected is the request's filter index, else the last type whose
// pattern ends in "*.extension", else the first.
void FillTypes(HWND dialog, const OPENFILENAMEW& request, std::u16string_view extension) {
  SendDlgItemMessageW(dialog, IDC_SAVE_TYPE, LB_RESETCONTENT, 0, 0);
  const std::vector<FilterPair> pairs = FilterPairs(request.lpstrFilter);
  LRESULT selected = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    AddEntry(dialog, IDC_SAVE_TYPE, pairs[i].description);
    if (pairs[i].pattern.size() >= 2 && pairs[i].pattern.substr(2) == extension) selected = static_cast<LRESULT>(i);
  }
  if (request.nFilterIndex != 0 && request.nFilterIndex <= pairs.size()) selected = request.nFilterIndex - 1;
  SendDlgItemMessageW(dialog, IDC_SAVE_TYPE, LB_SETCURSEL, selected, 0);
}

bool OnAnyCard(std::u16string_view path) {
  for (const StorageCard& card : State().cards) {
    if (OnCard(path, card)) return true;
  }
  return false;
}

// The file's own folder, the home folder written as "~".
std::u16string ShownFolder(std::u16string_view folder) {
  if (folder.size() > 1 && folder.ends_with(u'/')) folder.remove_suffix(1);
  const char* home = std::getenv("HOME");
  const std::u16string homeFolder = home != nullptr ? AnsiToWide(home) : std::u16string();
  if (homeFolder.size() > 1 && folder.starts_with(homeFolder) &&
      (folder.size() == homeFolder.size() || folder[homeFolder.size()] == u'/')) {
    return u"~" + std::u16string(folder.substr(homeFolder.size()));
  }
  return std::u16string(folder);
}

// A list that shows one fact of the file: its one entry, selected.
void ShowOnly(HWND dialog, int list, std::u16string_view text) {
  SendDlgItemMessageW(dialog, list, LB_RESETCONTENT, 0, 0);
  AddEntry(dialog, list, text);
  SendDlgItemMessageW(dialog, list, LB_SETCURSEL, 0, 0);
}

// The lists show where the file is and what type it is, whatever the request's filter says; they
// stay focusable, so Up and Down pass through every field, and hold nothing else to choose.
void EnterPropertiesMode(HWND dialog, const OPENFILENAMEW& request, const PathParts& parts) {
  SetWindowTextW(dialog, request.lpstrTitle != nullptr ? request.lpstrTitle : u"Properties");
  SetSoftKey(dialog, IDOK, IDOK, IDS_DONE);
  SendDlgItemMessageW(dialog, IDC_SAVE_NAME, EM_SETREADONLY, TRUE, 0);
  ShowOnly(dialog, IDC_SAVE_FOLDER, ShownFolder(parts.folder));
  ShowOnly(dialog, IDC_SAVE_LOCATION, EntryText(dialog, IDC_SAVE_LOCATION, Selection(dialog, IDC_SAVE_LOCATION)));
  ShowOnly(dialog, IDC_SAVE_TYPE, FileTypeDescription(parts.extension));
  if (request.lpstrFile == nullptr || !ShowFileProperties(dialog, request.lpstrFile, OnAnyCard(request.lpstrFile))) {
    return;
  }
  const std::u16string& encoding = State().encoding;
  if (encoding.empty()) {
    ShowWindow(GetDlgItem(dialog, IDC_PROP_ENCODING_LABEL), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, IDC_PROP_ENCODING), SW_HIDE);
  } else {
    SetDlgItemTextW(dialog, IDC_PROP_ENCODING, encoding.c_str());
  }
}

void Initialise(HWND dialog, OPENFILENAMEW* request) {
  SaveAsState& state = State();
  state.request = request;
  if (!InitSoftKeyDialog(dialog, request->hInstance, IDR_SAVE_BAR, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN,
                         TRUE)) {
    EndDialog(dialog, kNoSoftKeys);
    return;
  }
  state.labelFont.Reset(CreateBoldUiFont());
  StretchDialogControls(dialog, state.labelFont.Get());
  // The encoding's label has an id of its own, to be hidden for a PDF, and is bold as the others.
  SendDlgItemMessageW(dialog, IDC_PROP_ENCODING_LABEL, WM_SETFONT, reinterpret_cast<WPARAM>(state.labelFont.Get()),
                      TRUE);

  const PathParts parts = SplitPath(request->lpstrFile != nullptr ? request->lpstrFile : u"");
  SetDlgItemTextW(dialog, IDC_SAVE_NAME, parts.name.c_str());
  const std::u16string extension =
      parts.extension.empty() && request->lpstrDefExt != nullptr ? request->lpstrDefExt : parts.extension;
  state.cards = WritableCards();
  const LRESULT location = FillLocations(dialog, parts.folder);
  FillFolders(dialog, parts.folder, LocationDocuments(location));
  FillTypes(dialog, *request, extension);
  if (request->Flags & OFN_PROPERTIESMODE) EnterPropertiesMode(dialog, *request, parts);
  SetFocus(GetDlgItem(dialog, IDC_SAVE_NAME));
}

struct ComposedPath {
  std::u16string locationDocuments;
  std::u16string targetFolder;
  std::u16string path;
  DWORD filterIndex = 0;  // from 1; 0 when no type is chosen
};

// The location's documents folder, the chosen folder below it, the name and the type's extension.
ComposedPath Compose(HWND dialog, const OPENFILENAMEW& request) {
  ComposedPath composed;
  composed.locationDocuments = LocationDocuments(Selection(dialog, IDC_SAVE_LOCATION));
  composed.targetFolder = composed.locationDocuments;
  if (const LRESULT folder = Selection(dialog, IDC_SAVE_FOLDER); folder > 0) {
    composed.targetFolder += u"/" + EntryText(dialog, IDC_SAVE_FOLDER, folder);
  }
  WCHAR name[kNameCapacity] = {};
  GetDlgItemTextW(dialog, IDC_SAVE_NAME, name, kNameCapacity);
  composed.path = composed.targetFolder + u"/" + name;

  const std::vector<FilterPair> pairs = FilterPairs(request.lpstrFilter);
  const LRESULT type = Selection(dialog, IDC_SAVE_TYPE);
  std::u16string_view pattern;
  if (type >= 0 && static_cast<std::size_t>(type) < pairs.size()) {
    composed.filterIndex = static_cast<DWORD>(type + 1);
    pattern = pairs[type].pattern;
  }
  if (pattern.size() > 1) {
    composed.path += pattern.substr(1);
  } else if (request.lpstrDefExt != nullptr) {
    composed.path += std::u16string(u".") + request.lpstrDefExt;
  }
  return composed;
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool AskYes(HWND dialog, const WCHAR* question, UINT type) {
  MessageBeep(MB_ICONQUESTION);
  return MessageBoxW(dialog, question, kCaption, type) == IDYES;
}

void End(HWND dialog, INT_PTR result) {
  State().labelFont.Reset();
  EndDialog(dialog, result);
}

// Why the typed name cannot name a file in the chosen folder, or null when it can: it must not be
// empty, name the folder itself or its parent, or lead into another folder.
const WCHAR* NameRefusal(HWND dialog) {
  WCHAR name[kNameCapacity] = {};
  GetDlgItemTextW(dialog, IDC_SAVE_NAME, name, kNameCapacity);
  const std::u16string_view typed = name;
  if (typed.find_first_not_of(u" \t") == std::u16string_view::npos) return u"Please type a name for the file.";
  if (typed == u"." || typed == u".." || typed.find_first_of(u"/\\") != std::u16string_view::npos) {
    return u"A file name cannot contain / or \\, and cannot be . or ..";
  }
  return nullptr;
}

// Ends the dialog with the composed path, unless the user keeps it open. A path that does not fit
// the caller's buffer is refused in save mode; in properties mode the buffer then stays as it was.
void Save(HWND dialog) {
  OPENFILENAMEW& request = *State().request;
  const bool properties = (request.Flags & OFN_PROPERTIESMODE) != 0;
  if (const WCHAR* refusal = properties ? nullptr : NameRefusal(dialog); refusal != nullptr) {
    MessageBoxW(dialog, refusal, kCaption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, IDC_SAVE_NAME));
    return;
  }
  const ComposedPath composed = Compose(dialog, request);
  const bool fits = request.lpstrFile != nullptr && composed.path.size() < request.nMaxFile;
  if (!fits && !properties) {
    MessageBoxW(dialog, u"The file name is too long.", kCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if ((request.Flags & OFN_OVERWRITEPROMPT) && Exists(composed.path) &&
      !AskYes(dialog, u"The file already exists. Would you like to overwrite the current file?",
              MB_YESNO | MB_ICONQUESTION)) {
    return;
  }
  if ((request.Flags & OFN_PATHMUSTEXIST) && !IsFolder(composed.targetFolder)) {
    if (!AskYes(dialog, u"The folder does not exist. Would you like to create the folder?", MB_YESNO)) return;
    CreateDirectoryW(composed.locationDocuments.c_str(), nullptr);
    CreateDirectoryW(composed.targetFolder.c_str(), nullptr);
  }
  if (properties && request.lpstrFile != nullptr && Exists(request.lpstrFile) &&
      !ApplyFileAttributes(dialog, request.lpstrFile)) {
    return;
  }
  // Properties leave the request naming the file they showed.
  if (fits && !properties) {
    composed.path.copy(request.lpstrFile, composed.path.size());
    request.lpstrFile[composed.path.size()] = u'\0';
    request.nFilterIndex = composed.filterIndex;
  }
  End(dialog, IDOK);
}

}  // namespace

BOOL ShowSaveDialog(OPENFILENAMEW* request) {
  DetectPlatform();
  if (IsPocketPC) return GetSaveFileNameW(request);
  const INT_PTR result = DialogBoxParamW(request->hInstance, MAKEINTRESOURCEW(IDD_SAVE_AS), request->hwndOwner,
                                         &SaveAsDialogProc, reinterpret_cast<LPARAM>(request));
  SaveAsState& state = State();
  state.request = nullptr;
  state.labelFont.Reset();
  state.cards.clear();
  return result == IDOK;
}

BOOL ShowPropertiesDialog(OPENFILENAMEW* request, std::u16string_view encoding) {
  request->Flags |= OFN_PROPERTIESMODE;
  State().encoding = encoding;
  const BOOL result = ShowSaveDialog(request);
  State().encoding.clear();
  return result;
}

INT_PTR SaveAsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(dialog, reinterpret_cast<OPENFILENAMEW*>(lParam));
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case kSaveCommand:
          Save(dialog);
          return TRUE;
        case IDCANCEL:
          End(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_SIZE:
      StretchDialogControls(dialog, State().labelFont.Get());
      return TRUE;
    case WM_HELP:
      ShowHelp(dialog, kHelpTopic);
      return TRUE;
    case WM_HOTKEY:
      return PassBackToFocus(message, wParam, lParam);
    default:
      return FALSE;
  }
}
