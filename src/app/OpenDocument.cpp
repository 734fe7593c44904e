// Opening documents: every way in (browser, recent list, command line, a second start) ends in
// LoadDocument, which picks the source by the file's extension. Also the recent list's menu and
// the two file commands on the open document, "Save As Text" and "Properties".
#include <algorithm>
#include <new>
#include <string>

#include "app/FolianApp.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/DocumentBrowser.h"
#include "dialogs/FontSettings.h"
#include "dialogs/RecordSizes.h"
#include "dialogs/SaveAsDialog.h"
#include "document/DocumentFile.h"
#include "document/FormatPdf.h"
#include "document/FormatTxt.h"
#include "platform/codepage.h"
#include "platform/commdlg.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/CacheFolderSetting.h"
#include "settings/SettingsKeys.h"

namespace {

// The separator of the folders of a path.
constexpr char PathSeparator = '/';

// Each filter is a list of label and pattern pairs split by NUL characters and ended by a double
// NUL; BrowseAndOpen picks index 1, so PDF and text files show together at first.
constexpr WCHAR OpenFilter[] = u"Any e-Book\0*.pdf;*.txt\0PDF\0*.pdf\0Text\0*.txt\0";
constexpr WCHAR SaveFilter[] = u"Text (*.txt)\0*.txt\0";
constexpr WCHAR PropertiesFilter[] = u"Adobe PDF (*.PDF)\0*.PDF\0";

// The text after the last full stop, lower-cased; the whole path when it has none.
std::string LowerExtension(const CMyString& path) {
  const CMyString extension = path.SplitAtLast('.', false);
  std::string lowered = extension.Text() != nullptr ? extension.Text() : "";
  // Lowering makes "Book.PDF" and "book.pdf" compare alike with "pdf" in LoadDocument; a CMyString
  // with no text gives an empty string, which simply fails that comparison.
  LowerNarrow(lowered.data());
  return lowered;
}

void ShowError(HWND owner, const WCHAR* text, const WCHAR* caption) { MessageBoxW(owner, text, caption, MB_ICONERROR); }

// A request of the open, save or properties dialog for a file buffer of MAX_PATH characters.
OPENFILENAMEW FileRequest(HWND owner, HINSTANCE instance, LPCWSTR filter, LPWSTR file, LPCWSTR title, DWORD flags) {
  // Zeroing the whole request leaves every field not set here at zero; callers set the initial
  // folder, filter index or default extension on the returned copy.
  OPENFILENAMEW request{};
  request.lStructSize = kOpenFileNameSize;
  request.hwndOwner = owner;
  request.hInstance = instance;
  request.lpstrFilter = filter;
  request.lpstrFile = file;
  // nMaxFile counts characters, so each caller must pass a buffer of MAX_PATH WCHARs.
  request.nMaxFile = MAX_PATH;
  request.lpstrTitle = title;
  request.Flags = flags;
  return request;
}

}  // namespace

std::optional<CachePlace> CacheFilesOption;

CachePlace CFolianApp::CachePlaceInUse() {
  // The option, when set, wins over the stored setting; otherwise the user folder is used only
  // when the setting asks for it and the folder resolves, and a default CachePlace results in
  // every other case.
  if (CacheFilesOption) return *CacheFilesOption;
  if (LoadCacheInUserFolder()) {
    if (const std::optional<std::string> folder = UserCacheFolder()) return {CacheMode::Folder, *folder};
  }
  return {};
}

void CFolianApp::ChangeCacheInUserFolder(bool inUserFolder) {
  // An unchanged choice saves nothing and tells nothing; a change is stored, any registry notice
  // shown, and an open document moved to the new place at once.
  if (inUserFolder == LoadCacheInUserFolder()) return;
  SaveCacheInUserFolder(inUserFolder);
  TellSettingsNotice();
  if (Document != nullptr) Document->SetCachePlace(CachePlaceInUse());
}

// Each source gets the saved font and the cache place in use at the moment of the call, so a later
// change of either reaches only documents opened after it.
SourceSetup CFolianApp::NewSourceSetup() const {
  SourceSetup setup;
  LOGFONTW font{};
  LoadFontSettings(kFontSettingsKey, &font);
  setup.startFont = font;
  setup.cache = CachePlaceInUse();
  return setup;
}

int CFolianApp::LoadDocument(const CMyString& path) {
  // The scope counts this open so a path handed over meanwhile waits; OpenPdf opens a scope of its
  // own, so for a PDF the handed-over path is posted only when this outer scope ends.
  const OpeningScope opening(*this);
  KillTimer(MainWindow, FirstScreenTimerId);
  EndBusy();
  // Every return below calls EndBusy once, matching this BeginBusy.
  BeginBusy();
  LeftKeyMode = LEFT_KEY_OPEN;
  UpdateLeftSoftKey();
  // Reading position, marked line and playback are reset before the old document closes, so
  // nothing of it carries into the new one.
  WordPosition = 0;
  MarkedLine = 0;
  Playback.Stop();
  CloseDocument();

  // A folder, a pipe, a socket or a device is refused before a source waits on it or reads it
  // without end.
  if (const char16_t* refusal = RefusalMessage(CheckDocumentFile(path.Text())); refusal != nullptr) {
    ShowError(MainWindow, WithPath(refusal, path.Text()).c_str(), u"Error");
    // LastOpenStatus is set as well, since callers such as the drop handler read it rather than
    // the return value.
    LastOpenStatus = kNotADocumentFile;
    EndBusy();
    return kNotADocumentFile;
  }

  // Only the extension decides: "pdf" in any case goes to the PDF engine; anything else, a path
  // with no full stop included, is read as plain text.
  if (LowerExtension(path) == "pdf") {
    const int result = OpenPdf(path, CMyString(), CMyString());
    if (result == kDocumentEncrypted) {
      // The path is kept because OpenPdf, given an empty path, reopens DocumentPath, which is how
      // a later try with passwords reaches this file.
      DocumentPath = path;
      EndBusy();
      return kDocumentEncrypted;
    }
    if (result != 0) {
      // OpenPdf has already set LastOpenStatus and shown any message; only the busy state ends
      // here.
      EndBusy();
      return result;
    }
  } else {
    // With nothrow, running out of memory leaves Document null instead of throwing.
    Document.reset(new (std::nothrow) CFormat_TXT(MainWindow));
    if (Document == nullptr) {
      ShowError(MainWindow, u"There is not enough memory to continue.\r\nAplication will shut down!", u"Memory Error");
      PostQuitMessage(0);
      EndBusy();
      return 0;
    }
    Document->Configure(NewSourceSetup());
    const int result = Document->Open(path);
    LastOpenStatus = result;
    if (result != 0) {
      // A failed open is closed at once, so no half-opened source stays as Document.
      CloseDocument();
      EndBusy();
      return result;
    }
  }

  DocumentPath = path;
  CopyScreenMetrics();
  UpdateMenuChecks();
  ShowCurrentScreen();
  // The file joins the recent list only after it shows, named by the part of its path after the
  // last '/'.
  AddToRecent(path, path.AfterLast(PathSeparator));
  EndBusy();
  return 0;
}

int CFolianApp::OpenPdf(const CMyString& path, const CMyString& user, const CMyString& password) {
  const OpeningScope opening(*this);
  // An empty path reopens DocumentPath, the one kept when LoadDocument met an encrypted file.
  const CMyString target = path.Length() > 0 ? path : DocumentPath;
  CloseDocument();
  PdfOpened opened;
  // False means Back, a window close or a quit gave the open up; the thread's reading is left in
  // AbandonedOpenings until ReapOpenings finds it done.
  if (!OpenPdfOffThread(target, user, password, opened)) {
    LastOpenStatus = kOpenCancelled;
    return kOpenCancelled;
  }
  Document.reset(new (std::nothrow) CFormat_PDF(target.Text(), MainWindow, user, password, true, NewSourceSetup(), &opened));
  if (Document == nullptr) {
    ShowError(MainWindow,
              u"Unable to complete Open operation, there is not enough avaiable memory.\r\nAplication will shut down!",
              u"Memory Error");
    PostQuitMessage(0);
    return 0;
  }
  const int status = Document->openStatus;
  LastOpenStatus = status;
  if (status != 0) {
    CloseDocument();
    // An encrypted document gets no message here; its callers ask for passwords instead.
    if (status == kDocumentEncrypted) return kDocumentEncrypted;
    const std::string system = FileSystemReason(target.Text());
    // A reason from the file system, when there is one, replaces the generic line about a damaged
    // file.
    const std::u16string reason =
        system.empty() ? u"The document is damaged or is not a PDF document." : AnsiToWide(system);
    ShowError(MainWindow, WithPath(u"Unable to open or parce the document.\r\n" + reason, target.Text()).c_str(),
              u"File Open Error");
    return -1;
  }
  // Only an open with passwords finishes the view here; a plain open returns to LoadDocument,
  // which takes these steps itself.
  if (user.Length() > 0 || password.Length() > 0) {
    DocumentPath = target;
    CopyScreenMetrics();
    UpdateMenuChecks();
    ShowCurrentScreen();
    AddToRecent(target, target.AfterLast(PathSeparator));
  }
  return 0;
}

void CFolianApp::ExplainDocumentWithoutText() {
  auto* pdf = dynamic_cast<CFormat_PDF*>(Document.get());
  // Nothing shows for a text source, or when TakeNoTextNotice reports no notice to give.
  if (pdf == nullptr || !pdf->TakeNoTextNotice()) return;
  std::u16string text = u"This document has no text to reflow: its pages are images.\r\nIt has ";
  // The count's digits are widened one by one: 12 pages gives u"12".
  for (char c : std::to_string(pdf->PdfPageCount())) text += static_cast<char16_t>(c);
  text += pdf->PdfPageCount() == 1 ? u" page." : u" pages.";
  MessageBoxW(MainWindow, text.c_str(), u"Folian Mobile", MB_ICONINFORMATION);
}

int CFolianApp::BrowseAndOpen() {
  WCHAR file[MAX_PATH] = {};
  WCHAR documents[MAX_PATH] = {};
  // The dialog starts in the personal documents folder, and its flags refuse names of files or
  // folders that do not exist.
  SHGetSpecialFolderPath(nullptr, documents, CSIDL_PERSONAL, FALSE);
  OPENFILENAMEW request =
      FileRequest(MainWindow, Instance, OpenFilter, file, u"Select a Document", OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
  request.nFilterIndex = 1;
  request.lpstrInitialDir = documents;
  // A cancelled dialog returns -1 and leaves the open document as it is.
  if (!ShowOpenDialog(&request)) return -1;
  return LoadDocument(CMyString(file));
}

int CFolianApp::OpenRecent(int index) {
  const CMyString path = RecentMenu.GetLocation(index);
  // A document moved or deleted since: the open one stays, and the entry may go.
  if (CheckDocumentFile(path.Text()) != DocumentFileKind::Missing) return LoadDocument(path);
  const std::u16string text =
      WithPath(u"The document cannot be found:", path.Text()) + u"\r\n" + AnsiToWide(FileSystemReason(path.Text())) +
      u"\r\nRemove it from the Recent list?";
  // The entry goes only on Yes; either way the result is kFileNotOpened.
  if (MessageBoxW(MainWindow, text.c_str(), u"Recent", MB_YESNO | MB_ICONQUESTION) == IDYES) RemoveFromRecent(index);
  return kFileNotOpened;
}

void CFolianApp::RemoveFromRecent(int index) {
  HMENU file = GetSubMenu(MainPopup(), 0);
  // When attached, the recent popup is the last item of the File submenu, so it is removed by
  // position before the list changes and appended again after; an emptied list stays detached.
  if (RecentMenu.IsAttached() && file != nullptr) {
    RemoveMenu(file, static_cast<UINT>(CountMenuItems(file) - 1), MF_BYPOSITION);
    RecentMenu.SetAttached(false);
  }
  RecentMenu.RemoveDocument(index);
  TellSettingsNotice();
  if (file != nullptr && RecentMenu.GetCount() > 0 && RecentMenu.GetPopup() != nullptr) {
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(RecentMenu.GetPopup()), u"Recent");
    RecentMenu.SetAttached(true);
  }
}

int CFolianApp::LoadRecent() {
  RecentMenu.Load();
  HMENU file = GetSubMenu(MainPopup(), 0);
  if (RecentMenu.GetCount() > 0 && file != nullptr) {
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(RecentMenu.GetPopup()), u"Recent");
    RecentMenu.SetAttached(true);
  }
  return 0;
}

int CFolianApp::AddToRecent(const CMyString& path, const CMyString& name) {
  HMENU file = GetSubMenu(MainPopup(), 0);
  if (RecentMenu.IsAttached() && file != nullptr) {
    RemoveMenu(file, static_cast<UINT>(CountMenuItems(file) - 1), MF_BYPOSITION);
    RecentMenu.SetAttached(false);
  }
  // A result below 1 counts as not added: the popup stays detached and -4 is returned, after any
  // registry notice has shown.
  const bool added = RecentMenu.AddDocument(path, name) >= 1;
  TellSettingsNotice();
  if (!added) return -4;
  if (file != nullptr && RecentMenu.GetPopup() != nullptr) {
    AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(RecentMenu.GetPopup()), u"Recent");
    RecentMenu.SetAttached(true);
  }
  return 0;
}

void CFolianApp::TellSettingsNotice() {
  const std::u16string notice = TakeRegistryNotice();
  // An empty notice shows nothing, so this is cheap to call after every settings write.
  if (!notice.empty()) MessageBoxW(MainWindow, notice.c_str(), u"Warning", MB_ICONWARNING);
}

int CFolianApp::ClearRecent() {
  // The attached state is read before Clear, so the menu item is removed only if it was there.
  const bool attached = RecentMenu.IsAttached();
  RecentMenu.Clear();
  HMENU file = GetSubMenu(MainPopup(), 0);
  if (attached && file != nullptr) RemoveMenu(file, static_cast<UINT>(CountMenuItems(file) - 1), MF_BYPOSITION);
  TellSettingsNotice();
  return 0;
}

void CFolianApp::SaveAsTextFlow() {
  if (Document == nullptr) return;
  WCHAR file[MAX_PATH] = {};
  std::u16string name = NarrowToWide(DocumentPath.Text(), -1);
  // "book.pdf" becomes "book.txt"; a path under three characters is kept whole, and the copy is
  // cut to MAX_PATH - 1 so the zeroed buffer keeps its terminator.
  if (name.size() >= 3) name.replace(name.size() - 3, 3, u"txt");
  name.copy(file, std::min<std::size_t>(name.size(), MAX_PATH - 1));
  OPENFILENAMEW request = FileRequest(MainWindow, Instance, SaveFilter, file, u"Save File As",
                                      OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
  request.lpstrDefExt = u"txt";
  if (!ShowSaveDialog(&request)) return;
  // The window is repainted before the export so the area the dialog covered is drawn again before
  // the busy work runs.
  RepaintFlags = REPAINT_ALL;
  RedrawWindow(MainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_UPDATENOW);
  SaveAsText(file);
}

// Needs an open Document, which SaveAsTextFlow checks; it returns 1 whether or not the save
// worked, telling the outcome in a message box and, on failure, in LastSaveFailure.
int CFolianApp::SaveAsText(const WCHAR* fileName) {
  BeginBusy();
  const ExportResult result = Document->ExportText(fileName);
  EndBusy();
  const std::u16string name(fileName);
  if (result.Ok()) {
    MessageBoxW(MainWindow, (u"The text was saved as\r\n" + name).c_str(), u"Save As Text", MB_ICONINFORMATION);
    return 1;
  }
  // A name NativeOf cannot convert leaves just ": " before the reason.
  LastSaveFailure = NativeOf(name).value_or("") + ": " + result.reason;
  const std::u16string text = u"Unable to save the text file.\r\n" + AnsiToWide(result.reason);
  ShowError(MainWindow, text.c_str(), u"Error");
  return 1;
}

void CFolianApp::PropertiesFlow() {
  if (Document == nullptr) return;
  WCHAR file[MAX_PATH] = {};
  const WCHAR* wide = DocumentPath.GetWide();
  if (wide != nullptr) std::u16string_view(wide).copy(file, MAX_PATH - 1);
  OPENFILENAMEW request =
      FileRequest(MainWindow, Instance, PropertiesFilter, file, u"File Properties", OFN_EXPLORER | OFN_PROPERTIESMODE);
  // Only a plain text gets an encoding label; a PDF gets an empty one.
  const auto* text = dynamic_cast<const CFormat_TXT*>(Document.get());
  ShowPropertiesDialog(&request, text != nullptr ? EncodingLabel(text->Encoding()) : std::u16string());
}
