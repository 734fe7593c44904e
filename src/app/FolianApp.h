// CFolianApp: the one application object of the viewer. It owns the open document source, the
// laid-out screen on display, playback, the recent documents and the last search, and carries
// every operation of the reading view, of opening documents and of search.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/FormatGeneral.h"
#include "layout/FormatedText.h"
#include "layout/MyString.h"
#include "platform/types.h"
#include "reading/PlayBack.h"
#include "reading/Recent.h"

// What the next partial paint draws (RepaintFlags).
inline constexpr std::uint32_t REPAINT_TEXT = 1;
inline constexpr std::uint32_t REPAINT_MARKED_LINES = 2;  // with REPAINT_TEXT: the three lines ending at MarkedLine
inline constexpr std::uint32_t REPAINT_PAGE_NUMBER = 4;
inline constexpr std::uint32_t REPAINT_POSITION_BAR = 8;
inline constexpr std::uint32_t REPAINT_PLAYBACK = 16;
inline constexpr std::uint32_t REPAINT_ALL = 29;

// The left soft key's role and caption (LeftKeyMode).
inline constexpr std::int32_t LEFT_KEY_OPEN = 1;
inline constexpr std::int32_t LEFT_KEY_FIND_NEXT = 2;
inline constexpr std::int32_t LEFT_KEY_PAUSE = 3;
inline constexpr std::int32_t LEFT_KEY_RESUME = 4;
// While a search runs: the key cancels it.
inline constexpr std::int32_t LEFT_KEY_CANCEL_SEARCH = 5;

// Timer of the main window that retries the first screen while pagination has not mapped it: the
// fallback of the worker's WM_SCREEN_AVAILABLE, which normally shows the screen first.
inline constexpr UINT_PTR FirstScreenTimerId = 2;
// Timer of the main window that advances a running search.
inline constexpr UINT_PTR SearchTimerId = 3;

// Timer of the main window that lays the document out anew once the screen has kept its new size
// for ResizeSettleTime: a window being dragged larger re-paginates once, not at every step.
inline constexpr UINT_PTR ResizeTimerId = 4;
inline constexpr UINT ResizeSettleTime = 300;
// Timer of the main window that brings the desktop title's count up to date while the pages are
// counted.
inline constexpr UINT_PTR TitleTimerId = 5;
inline constexpr UINT TitleCountInterval = 1000;

// The direction of a search (SearchDirection), as the Find dialog's Direction list orders them.
inline constexpr std::int32_t SEARCH_DOWN = 0;
inline constexpr std::int32_t SEARCH_UP = 1;
inline constexpr std::int32_t SEARCH_FROM_BEGINNING = 2;

// FindNext's answer when there is no search text: the Find dialog is wanted.
inline constexpr int NEED_FIND_DIALOG = 102;

// Capacity of SearchText, terminator included.
inline constexpr int SearchTextCapacity = 260;

class PdfOpening;
struct PdfOpened;

class CFolianApp {
 public:
  CFolianApp() = default;
  CFolianApp(const CFolianApp&) = delete;
  CFolianApp& operator=(const CFolianApp&) = delete;
  virtual ~CFolianApp();

  // Reading view.
  int ShowCurrentScreen();
  int NextScreen();
  int PreviousScreen();
  int GotoScreen(int number);
  int NextLine();
  int PreviousLine();
  int Paint();
  void OnPaginationMessage();
  // Once per opening of a PDF document that a complete pagination found without text: says so,
  // with its page count. The document stays open, its screens showing the pages' notes.
  void ExplainDocumentWithoutText();
  // WM_SCREEN_AVAILABLE: the source has mapped screen `index`, which the view waited for.
  void OnScreenAvailableMessage(WPARAM index);
  void OnWindowTimer(UINT_PTR identifier);
  void ReFlow();
  void ChangeShowPage();
  void ChangeIgnoreLineBreaks(bool flag);
  // Reads the open plain text in `encoding` (empty: the detected one), back at the place shown.
  void ChangeEncoding(const std::string& encoding);
  void ChangeFont(LOGFONTW font);
  // Stores where cache files are kept (General Settings); the open document's file follows it.
  void ChangeCacheInUserFolder(bool inUserFolder);
  // WM_SIZE of the main window: the document is laid out anew once the size has settled
  // (ResizeTimerId), back at the place shown, as after a change of font.
  void OnMainWindowSize();
  void RelayoutForNewSize();
  void CopyScreenMetrics();
  int BeginBusy();
  int EndBusy();
  void PrepareExit();

  // Playback.
  void OnPlaybackTimer();
  void PlaybackStart();
  void PlaybackPause();
  void PlaybackStop();
  void PlaybackSetMode(int mode);
  // The left soft key's role beside playback: while playback runs or is paused the key pauses or
  // resumes it, whatever else (`key`) would be offered, so its caption always says what it does.
  std::int32_t LeftKeyBesidePlayback(std::int32_t key) const;

  // Opening documents.
  int LoadDocument(const CMyString& path);
  // Held by every open from LoadDocument or OpenPdf: a path handed over while any is under way
  // waits in HandedOver, and the main window is told (WM_OPEN_HANDED_OVER) when the last ends.
  class OpeningScope {
   public:
    explicit OpeningScope(CFolianApp& app);
    ~OpeningScope();
    OpeningScope(const OpeningScope&) = delete;
    OpeningScope& operator=(const OpeningScope&) = delete;

   private:
    CFolianApp& app_;
  };
  bool OpenUnderWay() const { return OpenDepth > 0; }
  // The PDF engine opens `path` on a thread of its own while the view shows "Opening..." and the
  // wait cursor; the window keeps painting and keeps the reader's keys for afterwards. False when
  // Back (or the window's close) gave the open up: its document is thrown away when it is read.
  bool OpenPdfOffThread(const CMyString& path, const CMyString& ownerPassword, const CMyString& userPassword,
                        PdfOpened& opened);
  // Throws away the documents of given-up opens that have been read.
  void ReapOpenings();
  int OpenPdf(const CMyString& path, const CMyString& user, const CMyString& password);
  int BrowseAndOpen();
  // Opens entry `index` of the recent list; a document no longer there is said with its path, the
  // open one stays, and the user may remove the entry.
  int OpenRecent(int index);
  void RemoveFromRecent(int index);
  int AddToRecent(const CMyString& path, const CMyString& name);
  int LoadRecent();
  int ClearRecent();
  // What a document opened now starts with: the font chosen while no document was open (the Font
  // key), and the place of its cache file.
  SourceSetup NewSourceSetup() const;
  // Where cache files are kept: as the command line says, else as the reader chose in General
  // Settings (the user's cache folder, or beside the documents).
  static CachePlace CachePlaceInUse();
  void SaveAsTextFlow();
  int SaveAsText(const WCHAR* fileName);
  void PropertiesFlow();

  // Search (Search.cpp). Find and FindNext start a search and look at the first screens at
  // once; the main window's timer goes on with the rest, a slice at a time, while the title strip
  // shows how far it has come and the left soft key reads "Cancel".
  int Find();
  int FindNext();
  bool SearchRunning() const { return ActiveSearch != nullptr; }
  // Stops a running search where it is: the screen on display stays, the left soft key reads
  // again what it read before the search.
  void CancelSearch();
  void OnSearchTimer();

  // The desktop window's title (DesktopTitle.cpp): the document's title, else its file name, with
  // how far the count of its pages has come while it runs; "Folian Mobile" without a document.
  void UpdateDesktopTitle();

  // Main window.
  int OnLeftSoftKey();
  void UpdateLeftSoftKey();
  void UpdateMenuChecks();
  void ToggleBacklight();
  // The "Menu" soft key's pop-up, or null without a soft-key bar.
  HMENU MainPopup() const;

  std::unique_ptr<CFormat_General> Document;
  std::uint32_t RepaintFlags = REPAINT_ALL;
  std::uint32_t PartialRepaint = 0;
  std::int32_t WordPosition = 0;
  std::int32_t MarkedLine = 0;
  CPlayBack Playback;
  std::int32_t LeftKeyMode = LEFT_KEY_OPEN;
  std::uint32_t BusyCursorShown = 0;
  HCURSOR SavedCursor = nullptr;
  std::uint32_t BacklightOn = 0;
  CRecentMenu RecentMenu;
  CFormatedText Screen;
  CMyString DocumentPath;
  // The status of the last document the viewer tried to open: 0, or the source's error code.
  int LastOpenStatus = 0;
  // The last "Save As Text" that failed, for a headless run's standard error and exit status: the
  // file named and the system's reason; empty while every save succeeded.
  std::string LastSaveFailure;
  HWND MenuBar = nullptr;
  HWND MainWindow = nullptr;
  HINSTANCE Instance = nullptr;
  WCHAR SearchText[SearchTextCapacity] = {};
  std::uint32_t MatchCase = 0;
  // The Find dialog's Direction entry chosen last (SEARCH_DOWN, SEARCH_UP, SEARCH_FROM_BEGINNING);
  // Find Next goes up after "Up", else down.
  std::int32_t SearchDirection = SEARCH_DOWN;
  // Test seam: at most this many screens are looked at in one slice of a search (0: as many as
  // about 40 ms allow).
  std::int32_t SearchScreensPerSlice = 0;
  // A PDF document is being opened off this thread: the view shows "Opening...".
  bool Opening = false;
  // The latest path handed over by another start while an open was under way.
  std::optional<CMyString> HandedOver;
  // Test seam: runs on the opening thread before the engine reads the file.
  std::function<void()> BeforeEngineOpen;
  // The view waits for the current screen to be mapped (timer 2 runs and the source will post
  // WM_SCREEN_AVAILABLE); false once it is shown or the wait is given up.
  bool ScreenAwaited = false;
  // The desktop title set last.
  std::u16string DesktopTitle;

  // Destroys the open document, which writes its cache file.
  void CloseDocument();
  // Shows what the settings store has to tell (a damaged file set aside, settings that cannot be
  // saved), each thing once, in a message box.
  void TellSettingsNotice();

 private:
  // Lays out `text` into Screen with the document font and hands the count used back; a page map
  // that does not fit the screen is made again.
  void LayOutScreen(CTextBufor& text);
  // LayOutScreen's layout; false when it shows the page map does not fit the screen.
  bool LayOutText(CTextBufor& text);
  // Shows the screen `step` away from the current one (1 or -1) when the source has it; 1 when
  // it was shown.
  int ShowNeighbourScreen(int step);
  // Shows the next screen for playback and highlights its first word or line; after the last
  // screen of the document playback stops.
  void ShowNextPlaybackScreen();
  // The reader turned to another screen: playback gives it a screen's whole time, and word and
  // line playback go on from its top (highlighted at once with `markTop`).
  void PlaybackFromScreenTop(bool markTop);
  // The screen's matches of SearchText highlighted on Screen; true when there was one.
  bool MarkMatches(CTextBufor& text);
  // Starts the search shared by Find and FindNext at screen `origin`, towards the end of the
  // document or towards its start, and runs its first slice.
  int Search(int origin, bool forward);
  // Runs one slice of the search; the timer runs the next one.
  void RunSearchSlice();
  // Ends the running search: timer, title strip, the search's state.
  void EndSearch();
  // Ends a running search because its document goes: the left soft key reads "Open" if it read
  // "Cancel".
  void DropSearch();

  int OpenDepth = 0;
  std::vector<std::shared_ptr<PdfOpening>> AbandonedOpenings;

  struct SearchSession;
  struct SearchSessionDeleter {
    void operator()(SearchSession* session) const;
  };
  std::unique_ptr<SearchSession, SearchSessionDeleter> ActiveSearch;
};

// The application object while the viewer runs, or null.
extern CFolianApp* FolianApp;
// The module instance of the viewer; the dialogs load their resources through it.
extern HINSTANCE ModuleInstance;
// Where the command line (--cache) keeps cache files; none: as the reader chose.
extern std::optional<CachePlace> CacheFilesOption;
