// The reading view: the screen on display, moving between screens and lines, following the
// pagination, and the reading options.
#include "app/FolianApp.h"
#include "document/FormatTxt.h"
#include "platform/Scoped.h"
#include "platform/cursor.h"
#include "platform/gdi.h"
#include "platform/window.h"

CFolianApp* FolianApp = nullptr;
HINSTANCE ModuleInstance = nullptr;

CFolianApp::~CFolianApp() { CloseDocument(); }

void CFolianApp::CloseDocument() {
  DropSearch();
  Document.reset();
  if (MainWindow != nullptr && IsWindow(MainWindow)) UpdateDesktopTitle();
}

int CFolianApp::BeginBusy() {
  if (BusyCursorShown != 0) return 0;
  SavedCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  BusyCursorShown = 1;
  return 1;
}

int CFolianApp::EndBusy() {
  if (BusyCursorShown != 1) return 0;
  BusyCursorShown = 0;
  SetCursor(SavedCursor);
  SavedCursor = nullptr;
  return 1;
}

void CFolianApp::LayOutScreen(CTextBufor& text) {
  if (LayOutText(text)) return;
  // A page map from a cache file made for another screen would hide text or waste the screen:
  // the document is paginated again and comes back to this place, and meanwhile the view shows
  // what it reads ahead.
  Document->RepaginateAtPlace();
  CTextBufor* again = Document->GetScreen(Document->currentPage);
  if (again != nullptr) LayOutText(*again);
}

bool CFolianApp::LayOutText(CTextBufor& text) {
  const ScopedDc dc(MainWindow);
  const ScopedSelection font(dc.Get(), Document->fontHandle);
  const WCHAR* wide = text.GetWide();
  const std::u16string_view screenText =
      wide != nullptr ? std::u16string_view(wide, text.WideLength()) : std::u16string_view();
  const bool ignoreLineBreaks = Document->ignoreLineBreaks != 0;
  const int consumed = Screen.Format(dc.Get(), screenText, ignoreLineBreaks, Document->screenStartsLine,
                                     ignoreLineBreaks ? Document->RunningHeads() : nullptr);
  Document->SetConsumed(consumed);
  return !Document->MapMisfitsScreen(consumed, static_cast<int>(screenText.size()), Screen.LineCount());
}

int CFolianApp::ShowCurrentScreen() {
  if (Document == nullptr) return 0;
  BeginBusy();
  CTextBufor* text = Document->GetScreen(Document->currentPage);
  if (text == nullptr && Document->currentPage == 0 && Document->paginationStatus == kPaginationInProgress) {
    // The worker posts WM_SCREEN_AVAILABLE as soon as it maps the screen; timer 2 retries as well,
    // as the fallback. A screen mapped since GetScreen looked is tried once more at once.
    if (Document->NotifyWhenAvailable(Document->currentPage)) text = Document->GetScreen(Document->currentPage);
    if (text == nullptr) {
      SetTimer(MainWindow, FirstScreenTimerId, 500, nullptr);
      ScreenAwaited = true;
      return 0;
    }
  }
  ScreenAwaited = false;
  if (text == nullptr) {
    EndBusy();
    return 0;
  }
  LayOutScreen(*text);
  InvalidateRect(MainWindow, nullptr, TRUE);
  KillTimer(MainWindow, FirstScreenTimerId);
  EndBusy();
  return 0;
}

int CFolianApp::ShowNeighbourScreen(int step) {
  BeginBusy();
  CTextBufor* text = Document->GetScreen(Document->currentPage + step);
  if (text != nullptr) {
    Document->currentPage = Document->currentPage + step;
    LayOutScreen(*text);
    RepaintFlags = REPAINT_ALL;
    PartialRepaint = 1;
    InvalidateRect(MainWindow, nullptr, TRUE);
    text->Clear();
    KillTimer(MainWindow, FirstScreenTimerId);
    ScreenAwaited = false;
  }
  EndBusy();
  return text != nullptr ? 1 : 0;
}

int CFolianApp::NextScreen() {
  if (Document == nullptr || ShowNeighbourScreen(1) == 0) return 0;
  PlaybackFromScreenTop(true);
  return 1;
}

int CFolianApp::PreviousScreen() {
  if (Document == nullptr || Document->currentPage < 1 || ShowNeighbourScreen(-1) == 0) return 0;
  PlaybackFromScreenTop(true);
  return 1;
}

int CFolianApp::GotoScreen(int number) {
  if (Document == nullptr) return 0;
  if (!Document->IsValidPage(number - 1)) return -2;
  Document->currentPage = number - 1;
  ShowCurrentScreen();
  PlaybackFromScreenTop(true);
  return 0;
}

// Up and Down move the line highlight, which line playback moves too; past the screen's edge they
// turn the screen, which then gets playback's whole time.
int CFolianApp::NextLine() {
  // With no highlight on the screen (a screen just turned to), Down marks its first line.
  int line = Screen.HasMark(MarkedLine) ? MarkedLine : -1;
  if (Screen.MarkNextLine(line)) {
    MarkedLine = line;
  } else {
    if (Document == nullptr || ShowNeighbourScreen(1) == 0) return 0;
    if (Playback.RestartScreen()) WordPosition = 0;
    MarkedLine = -1;
    RepaintFlags = REPAINT_ALL;
    Screen.MarkNextLine(MarkedLine);
  }
  InvalidateRect(MainWindow, nullptr, FALSE);
  return 1;
}

int CFolianApp::PreviousLine() {
  // With no highlight on the screen, Up marks its last line.
  int line = Screen.HasMark(MarkedLine) ? MarkedLine : Screen.LineCount();
  if (Screen.MarkPreviousLine(line)) {
    MarkedLine = line;
  } else {
    if (Document == nullptr || Document->currentPage < 1 || ShowNeighbourScreen(-1) == 0) return 0;
    if (Playback.RestartScreen()) WordPosition = 0;
    MarkedLine = Screen.LineCount();
    RepaintFlags = REPAINT_ALL;
    Screen.MarkPreviousLine(MarkedLine);
  }
  InvalidateRect(MainWindow, nullptr, FALSE);
  return 1;
}

void CFolianApp::OnPaginationMessage() {
  if (Document == nullptr) return;
  Document->OnPaginationDone();
  ShowCurrentScreen();
  UpdateDesktopTitle();
  ExplainDocumentWithoutText();
}

void CFolianApp::OnScreenAvailableMessage(WPARAM index) {
  // A notice for a screen no longer waited for (one shown meanwhile, another document's) changes
  // nothing.
  if (Document == nullptr || !ScreenAwaited || static_cast<WPARAM>(Document->currentPage) != index) return;
  ShowCurrentScreen();
}

void CFolianApp::OnWindowTimer(UINT_PTR identifier) {
  if (identifier == FirstScreenTimerId) {
    ShowCurrentScreen();
  } else if (identifier == SearchTimerId) {
    OnSearchTimer();
  } else if (identifier == ResizeTimerId) {
    RelayoutForNewSize();
  } else if (identifier == TitleTimerId) {
    UpdateDesktopTitle();
  } else {
    OnPlaybackTimer();
  }
}

void CFolianApp::ReFlow() {
  if (Document == nullptr) return;
  Document->currentPage = 0;
  Document->StartPagination();
  ShowCurrentScreen();
}

void CFolianApp::ChangeShowPage() {
  if (Document == nullptr) return;
  Document->ToggleShowPage();
  Screen.SetMaxLines(Document->linesPerScreen);
  UpdateMenuChecks();
  RepaintFlags = REPAINT_ALL;
  InvalidateRect(MainWindow, nullptr, FALSE);
}

void CFolianApp::ChangeIgnoreLineBreaks(bool flag) {
  if (Document == nullptr || Document->SetIgnoreLineBreaks(flag ? 1 : 0) != 1) return;
  RepaintFlags = REPAINT_ALL;
  InvalidateRect(MainWindow, nullptr, FALSE);
}

void CFolianApp::ChangeEncoding(const std::string& encoding) {
  auto* text = dynamic_cast<CFormat_TXT*>(Document.get());
  if (text == nullptr) return;
  text->ChooseEncoding(encoding);
  ShowCurrentScreen();
}

void CFolianApp::ChangeFont(LOGFONTW font) {
  if (Document == nullptr) return;
  Document->SetFont(font);
  Screen.SetMaxLines(Document->linesPerScreen);
  RepaintFlags = REPAINT_ALL;
  PartialRepaint = 1;
  InvalidateRect(MainWindow, nullptr, TRUE);
}

void CFolianApp::OnMainWindowSize() {
  if (Document == nullptr) return;
  SetTimer(MainWindow, ResizeTimerId, ResizeSettleTime, nullptr);
}

void CFolianApp::RelayoutForNewSize() {
  KillTimer(MainWindow, ResizeTimerId);
  if (Document == nullptr) return;
  // A search walks the screens of the map that is about to be replaced.
  CancelSearch();
  // The reader stays at the text read, not at the screen number, which the new size changes.
  Document->ResumeAtPlaceShown();
  Document->Relayout();
  Screen.SetMaxLines(Document->linesPerScreen);
  RepaintFlags = REPAINT_ALL;
  PartialRepaint = 1;
  InvalidateRect(MainWindow, nullptr, TRUE);
}

void CFolianApp::CopyScreenMetrics() {
  Document->UpdateMetrics();
  Screen.SetMaxLines(Document->linesPerScreen);
}

void CFolianApp::PrepareExit() {
  KillTimer(MainWindow, FirstScreenTimerId);
  ScreenAwaited = false;
  EndBusy();
  RecentMenu.Save();
}
