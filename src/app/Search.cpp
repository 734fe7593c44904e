// Search: screen by screen from the screen on display (Find) or the one after it (FindNext)
// towards the end of the document; every match on the screen found is highlighted.
#include <string_view>

#include "app/FolianApp.h"
#include "platform/cursor.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

// The screen's text as the search compares it: lower-cased first when case does not matter.
// NUL bytes are characters of the text like any other: the comparison runs over the whole length.
std::u16string_view ComparableText(CTextBufor& text, bool matchCase) {
  if (!matchCase) LowerNarrow(text.Data(), text.Length());
  const WCHAR* wide = text.GetWide();
  return wide != nullptr ? std::u16string_view(wide, text.WideLength()) : std::u16string_view();
}

void ShowWarning(HWND owner, const WCHAR* text) { MessageBoxW(owner, text, u"Warning", MB_ICONEXCLAMATION); }

}  // namespace

bool CFolianApp::MarkMatches(CTextBufor& text) {
  const std::u16string_view screen = ComparableText(text, MatchCase != 0);
  const std::u16string_view wanted(SearchText);
  bool seen = false;
  for (std::size_t i = 0; i + wanted.size() <= screen.size(); ++i) {
    if (screen.compare(i, wanted.size(), wanted) != 0) continue;
    seen = true;
    // The source's positions count characters the layout skipped; the marks count laid-out ones.
    // A highlighted segment leaves its last character in the normal colours, so the mark reaches
    // one character past the match: the whole match shows highlighted.
    const int from = Screen.LaidOutPosition(static_cast<int>(i));
    const int last = Screen.LaidOutPosition(static_cast<int>(i + wanted.size()) - 1);
    if (from >= 0 && last >= from) Screen.MarkRange(from, last + 2);
  }
  return seen;
}

int CFolianApp::Search(int first, bool markOnDisplay) {
  HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  Screen.ClearMarks(-1);
  if (MatchCase == 0) LowerWide(SearchText);
  const std::u16string_view wanted(SearchText);
  CTextBufor text;
  int found = -1;
  for (int s = first; s < Document->pageCount && found < 0; ++s) {
    if (Document->GetScreenText(s, text) != 0 || text.Length() == 0) break;
    if (markOnDisplay && s == Document->currentPage) {
      if (MarkMatches(text)) found = s;
      continue;
    }
    const std::u16string_view screen = ComparableText(text, MatchCase != 0);
    if (screen.find(wanted) != std::u16string_view::npos) found = s;
  }
  if (found < 0) {
    SetCursor(previousCursor);
    MessageBoxW(MainWindow, u"Searched text has not been found!", u"Searching result", MB_ICONEXCLAMATION);
    return 0;
  }
  LeftKeyMode = LEFT_KEY_FIND_NEXT;
  UpdateLeftSoftKey();
  SetCursor(previousCursor);
  if (found != Document->currentPage) {
    Document->currentPage = found;
    ShowCurrentScreen();
    if (Document->GetScreenText(found, text) == 0) MarkMatches(text);
  }
  InvalidateRect(MainWindow, nullptr, TRUE);
  return 0;
}

int CFolianApp::Find() {
  LeftKeyMode = LEFT_KEY_OPEN;
  UpdateLeftSoftKey();
  if (Document == nullptr) return 0;
  if (Document->paginationStatus != kPaginationComplete) {
    ShowWarning(MainWindow, u"Paginating not complited.\r\nSearching not possible at this moment");
    return 0;
  }
  if (SearchText[0] == u'\0') {
    MessageBoxW(MainWindow, u"Cant find empty string", u"Error", MB_ICONERROR);
    return 0;
  }
  if (Document->pageCount < 1) {
    MessageBoxW(MainWindow, u"Cant find in empty text", u"Error", MB_ICONERROR);
    return 0;
  }
  return Search(Document->currentPage, true);
}

int CFolianApp::FindNext() {
  LeftKeyMode = LEFT_KEY_OPEN;
  UpdateLeftSoftKey();
  if (Document == nullptr) return 0;
  if (Document->paginationStatus != kPaginationComplete) {
    ShowWarning(MainWindow, u"The document has not completed processing.\r\nPlease Search when scaning has completed.");
    return 0;
  }
  if (SearchText[0] == u'\0') return NEED_FIND_DIALOG;
  if (Document->pageCount < 1) {
    MessageBoxW(MainWindow, u"Cant find in empty text", u"Error", MB_ICONERROR);
    return 0;
  }
  return Search(Document->currentPage + 1, false);
}
