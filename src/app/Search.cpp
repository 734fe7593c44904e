// Search: screen by screen from the screen on display (Find) or the one next to it (FindNext),
// towards the end of the document or towards its start; every match on the screen found is
// highlighted. The search runs in slices on the window's thread (CSearchRun): the first at once,
// the others from the main window's timer, so the window answers keys and paints between them.
// The title strip shows how far it has come, and Back or the left soft key ("Cancel") stops it.
// At the end (or the start) of the document it asks whether to go on from the other end.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "app/FolianApp.h"
#include "app/SearchRun.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// A slice looks at screens for about this long. The timer that runs the slices fires again as
// soon as the messages that came meanwhile (keys, paints) are handled, and at least every
// kGapEvery the queue is left empty for kSliceGapMs, so that the device can present its screen and
// redraw the title strip (both wait for an empty queue). While pagination has not mapped the
// screens the search waits for, it looks again after the longer wait.
constexpr auto kSliceTime = std::chrono::milliseconds(40);
constexpr auto kGapEvery = std::chrono::milliseconds(120);
constexpr UINT kSliceGapMs = 10;
constexpr UINT kPaginationWaitMs = 50;

constexpr const WCHAR* kSearchCaption = u"Searching result";

// The screen's text as the search compares it: lower-cased first when case does not matter.
// NUL bytes are characters of the text like any other: the comparison runs over the whole length.
std::u16string_view ComparableText(CTextBufor& text, bool matchCase) {
  if (!matchCase) LowerNarrow(text.Data(), text.Length());
  const WCHAR* wide = text.GetWide();
  return wide != nullptr ? std::u16string_view(wide, text.WideLength()) : std::u16string_view();
}

void ShowWarning(HWND owner, const WCHAR* text) { MessageBoxW(owner, text, u"Warning", MB_ICONEXCLAMATION); }

std::u16string Number(long long value) {
  std::u16string text;
  for (char c : std::to_string(value)) text += static_cast<char16_t>(c);
  return text;
}

// What makes the screens of a document what they are: when any of it changes, pagination starts
// again and the screens the search has counted are other screens.
struct Layout {
  const CFormat_General* document = nullptr;
  HFONT font = nullptr;
  std::int32_t linesPerScreen = 0;
  std::int32_t ignoreLineBreaks = 0;
  std::int32_t showPage = 0;
  bool operator==(const Layout&) const = default;
};

Layout LayoutOf(const CFormat_General& document) {
  return Layout{&document, document.fontHandle, document.linesPerScreen, document.ignoreLineBreaks, document.showPage};
}

}  // namespace

struct CFolianApp::SearchSession {
  SearchSession(CFormat_General& document, const CMyString& path, std::u16string_view wanted, bool matchCase,
                bool forward, int origin)
      : run(document, path, wanted, matchCase, forward, origin), layout(LayoutOf(document)) {}

  CSearchRun run;
  Layout layout;
  // What the left soft key read and the title strip showed before the search.
  std::int32_t leftKeyBefore = LEFT_KEY_OPEN;
  std::u16string titleBefore;
  std::u16string titleShown;
  // When the queue was last left empty between two slices.
  SteadyClock::time_point lastGap = SteadyClock::now();
  // The period the timer is set with; 0 while it is not set.
  UINT timerMs = 0;
};

void CFolianApp::SearchSessionDeleter::operator()(SearchSession* session) const { delete session; }

bool CFolianApp::MarkMatches(CTextBufor& text) {
  // With "Ignore Line Breaks" the screen is compared as it reads, and each match mapped back to
  // the characters of the screen's text that it stands for.
  std::u16string reading;
  std::vector<int> sources;
  const bool joined = Document->ignoreLineBreaks != 0;
  std::u16string_view screen;
  if (joined) {
    CSearchMatcher::ComparableReading(text, MatchCase != 0, Document->screenStartsLine, Document->RunningHeads(),
                                      reading, sources);
    screen = reading;
  } else {
    screen = ComparableText(text, MatchCase != 0);
  }
  const auto source = [&](std::ptrdiff_t i) {
    if (!joined) return static_cast<int>(i);
    return i >= 0 && i < static_cast<std::ptrdiff_t>(sources.size()) ? sources[static_cast<std::size_t>(i)] : -1;
  };
  const std::u16string_view wanted(SearchText);
  bool seen = false;
  for (std::size_t i = 0; i + wanted.size() <= screen.size(); ++i) {
    if (screen.compare(i, wanted.size(), wanted) != 0) continue;
    seen = true;
    // The source's positions count characters the layout skipped; the marks count laid-out ones.
    // A highlighted segment leaves its last character in the normal colours, so the mark reaches
    // one character past the match: the whole match shows highlighted.
    const int from = Screen.LaidOutPosition(source(static_cast<std::ptrdiff_t>(i)));
    const int last = Screen.LaidOutPosition(source(static_cast<std::ptrdiff_t>(i + wanted.size()) - 1));
    if (from >= 0 && last >= from) Screen.MarkRange(from, last + 2);
  }
  return seen;
}

int CFolianApp::Search(int origin, bool forward) {
  if (MatchCase == 0) LowerWide(SearchText);
  ActiveSearch.reset(new SearchSession(*Document, DocumentPath, SearchText, MatchCase != 0, forward, origin));
  SearchSession* session = ActiveSearch.get();
  session->leftKeyBefore = LeftKeyMode;
  WCHAR title[128] = {};
  GetWindowTextW(MainWindow, title, 128);
  session->titleBefore = title;
  LeftKeyMode = LEFT_KEY_CANCEL_SEARCH;
  UpdateLeftSoftKey();
  RunSearchSlice();
  return 0;
}

void CFolianApp::EndSearch() {
  if (!ActiveSearch) return;
  KillTimer(MainWindow, SearchTimerId);
  SetWindowTextW(MainWindow, ActiveSearch->titleBefore.c_str());
  ActiveSearch.reset();
}

void CFolianApp::CancelSearch() {
  if (!ActiveSearch) return;
  const std::int32_t before = ActiveSearch->leftKeyBefore;
  EndSearch();
  LeftKeyMode = LeftKeyBesidePlayback(before);
  UpdateLeftSoftKey();
}

void CFolianApp::DropSearch() {
  if (!ActiveSearch) return;
  EndSearch();
  if (LeftKeyMode == LEFT_KEY_CANCEL_SEARCH) {
    LeftKeyMode = LEFT_KEY_OPEN;
    UpdateLeftSoftKey();
  }
}

void CFolianApp::OnSearchTimer() {
  // The timer stays set: taken now, it is due again kSliceGapMs from now, which a slice outlasts.
  if (!ActiveSearch) {
    KillTimer(MainWindow, SearchTimerId);
    return;
  }
  RunSearchSlice();
}

void CFolianApp::RunSearchSlice() {
  SearchSession* session = ActiveSearch.get();
  if (session == nullptr) return;
  // A new font, screen or reading option paginates again: the screens counted so far are gone.
  if (Document == nullptr || !(LayoutOf(*Document) == session->layout)) {
    CancelSearch();
    return;
  }
  CSearchRun& run = session->run;
  CSearchRun::Outcome outcome = run.Advance(SteadyClock::now() + kSliceTime, SearchScreensPerSlice);
  while (outcome == CSearchRun::Outcome::EndReached) {
    // The question is modal: no slice runs meanwhile, and whatever ends the search while it is
    // up (Back, another document) leaves nothing to go on with.
    KillTimer(MainWindow, SearchTimerId);
    session->timerMs = 0;
    const WCHAR* question = run.Forward() ? u"Continue from the beginning?" : u"Continue from the end?";
    const int answer = MessageBoxW(MainWindow, question, kSearchCaption, MB_YESNO | MB_ICONQUESTION);
    if (ActiveSearch.get() != session) return;
    if (answer != IDYES) {
      EndSearch();
      Screen.ClearMarks(-1);
      LeftKeyMode = LeftKeyBesidePlayback(LEFT_KEY_OPEN);
      UpdateLeftSoftKey();
      return;
    }
    run.Wrap();
    outcome = run.Advance(SteadyClock::now() + kSliceTime, SearchScreensPerSlice);
  }

  switch (outcome) {
    case CSearchRun::Outcome::Running:
    case CSearchRun::Outcome::Waiting: {
      // "Searching... 37%" once the document's screens are all known, else the screen reached.
      const int percent = run.Percent();
      std::u16string title = u"Searching... ";
      title += percent >= 0 ? Number(percent) + u"%" : u"screen " + Number(run.Position() + 1);
      if (title != session->titleShown) {
        SetWindowTextW(MainWindow, title.c_str());
        session->titleShown = std::move(title);
      }
      const auto now = SteadyClock::now();
      const UINT period = outcome == CSearchRun::Outcome::Running ? kSliceGapMs : kPaginationWaitMs;
      if (period != session->timerMs || now - session->lastGap >= kGapEvery) {
        // Set again from now: the queue stays empty until it is due.
        SetTimer(MainWindow, SearchTimerId, period, nullptr);
        session->timerMs = period;
        session->lastGap = now;
      }
      return;
    }
    case CSearchRun::Outcome::Found: {
      const int found = run.FoundScreen();
      EndSearch();
      LeftKeyMode = LeftKeyBesidePlayback(LEFT_KEY_FIND_NEXT);
      UpdateLeftSoftKey();
      if (found != Document->currentPage) {
        Document->currentPage = found;
        ShowCurrentScreen();
        PlaybackFromScreenTop(false);
      }
      // Every match of the screen found is highlighted, and no other mark stays.
      Screen.ClearMarks(-1);
      CTextBufor text;
      if (Document->GetScreenText(found, text) == 0) MarkMatches(text);
      InvalidateRect(MainWindow, nullptr, TRUE);
      return;
    }
    default: {
      const bool empty = run.CountFinal() && run.ScreenCount() < 1;
      EndSearch();
      Screen.ClearMarks(-1);
      LeftKeyMode = LeftKeyBesidePlayback(LEFT_KEY_OPEN);
      UpdateLeftSoftKey();
      if (empty) {
        MessageBoxW(MainWindow, u"Cant find in empty text", u"Error", MB_ICONERROR);
      } else {
        MessageBoxW(MainWindow, u"Searched text has not been found!", kSearchCaption, MB_ICONEXCLAMATION);
      }
      return;
    }
  }
}

namespace {

// Whether the document has screens to search now or will have: pagination runs, or it has
// mapped some. Otherwise `warning` is shown.
bool CanSearch(CFormat_General& document, HWND owner, const WCHAR* warning) {
  const std::int32_t status = document.paginationStatus.load();
  if (status == kPaginationInProgress || status == kPaginationComplete || document.EntryCount() > 1) return true;
  ShowWarning(owner, warning);
  return false;
}

// Whether the document is known to have no screen at all.
bool KnownEmpty(CFormat_General& document) {
  return document.paginationStatus.load() == kPaginationComplete && document.pageCount.load() < 1;
}

}  // namespace

int CFolianApp::Find() {
  const std::int32_t leftKeyBefore = ActiveSearch ? ActiveSearch->leftKeyBefore : LeftKeyMode;
  EndSearch();
  LeftKeyMode = LeftKeyBesidePlayback(LEFT_KEY_OPEN);
  UpdateLeftSoftKey();
  if (Document == nullptr) return 0;
  if (!CanSearch(*Document, MainWindow, u"Paginating not complited.\r\nSearching not possible at this moment"))
    return 0;
  if (SearchText[0] == u'\0') {
    MessageBoxW(MainWindow, u"Cant find empty string", u"Error", MB_ICONERROR);
    return 0;
  }
  if (KnownEmpty(*Document)) {
    MessageBoxW(MainWindow, u"Cant find in empty text", u"Error", MB_ICONERROR);
    return 0;
  }
  LeftKeyMode = leftKeyBefore;
  if (SearchDirection == SEARCH_FROM_BEGINNING) return Search(0, true);
  return Search(Document->currentPage, SearchDirection != SEARCH_UP);
}

int CFolianApp::FindNext() {
  // A search that runs goes on: the key that asks for the next one again does nothing.
  if (ActiveSearch) return 0;
  const std::int32_t leftKeyBefore = LeftKeyMode;
  LeftKeyMode = LeftKeyBesidePlayback(LEFT_KEY_OPEN);
  UpdateLeftSoftKey();
  if (Document == nullptr) return 0;
  if (!CanSearch(*Document, MainWindow,
                 u"The document has not completed processing.\r\nPlease Search when scaning has completed.")) {
    return 0;
  }
  if (SearchText[0] == u'\0') return NEED_FIND_DIALOG;
  if (KnownEmpty(*Document)) {
    MessageBoxW(MainWindow, u"Cant find in empty text", u"Error", MB_ICONERROR);
    return 0;
  }
  LeftKeyMode = leftKeyBefore;
  const bool up = SearchDirection == SEARCH_UP;
  return Search(Document->currentPage + (up ? -1 : 1), !up);
}
