// Playback in the reading view: the commands of the Playback menu and what each timer tick does
// to the screen.
#include "app/FolianApp.h"
#include "platform/gdi.h"
#include "platform/window.h"

void CFolianApp::PlaybackStart() {
  if (Document == nullptr) return;
  if (Playback.Start() == 1 && Playback.GetMode() != PlayByPage) {
    Screen.ClearMarks(-1);
    if (Playback.GetMode() == PlayByLine) {
      MarkedLine = -1;
      Screen.MarkNextLine(MarkedLine);
    } else {
      MarkedLine = 0;
      WordPosition = 0;
      Screen.MarkNextWord(MarkedLine, WordPosition);
    }
    // PartialRepaint 0 makes Paint redraw the whole screen, including both parts of the position
    // bar and the page indicator.
    RepaintFlags = REPAINT_ALL;
    PartialRepaint = 0;
    InvalidateRect(MainWindow, nullptr, FALSE);
  }
  LeftKeyMode = LEFT_KEY_PAUSE;
  UpdateLeftSoftKey();
}

void CFolianApp::PlaybackPause() {
  if (Document == nullptr) return;
  LeftKeyMode = LEFT_KEY_RESUME;
  UpdateLeftSoftKey();
  Playback.Pause();
}

void CFolianApp::PlaybackStop() {
  LeftKeyMode = LEFT_KEY_OPEN;
  UpdateLeftSoftKey();
  MarkedLine = 0;
  WordPosition = 0;
  Playback.Stop();
}

// Marks are cleared before the mode changes, so no highlight from the old mode stays.
void CFolianApp::PlaybackSetMode(int mode) {
  Screen.ClearMarks(-1);
  Playback.SetMode(mode);
  UpdateMenuChecks();
}

// A Pause or Resume key left over from playback that has ended falls back to Open, and any other
// key is kept as given, so search can pass LEFT_KEY_FIND_NEXT through.
std::int32_t CFolianApp::LeftKeyBesidePlayback(std::int32_t key) const {
  switch (Playback.GetState()) {
    case PlaybackPlaying:
    case PlaybackWaiting:
      return LEFT_KEY_PAUSE;
    case PlaybackPaused:
      return LEFT_KEY_RESUME;
    default:
      return key == LEFT_KEY_PAUSE || key == LEFT_KEY_RESUME ? LEFT_KEY_OPEN : key;
  }
}

// With markTop false the marks are left as they are; after a search, RunSearchSlice then marks the
// matches itself.
void CFolianApp::PlaybackFromScreenTop(bool markTop) {
  if (!Playback.RestartScreen()) return;
  if (Playback.GetMode() == PlayByWord) {
    MarkedLine = 0;
    WordPosition = 0;
    if (markTop) Screen.MarkNextWord(MarkedLine, WordPosition);
  } else if (Playback.GetMode() == PlayByLine) {
    MarkedLine = -1;
    if (markTop) Screen.MarkNextLine(MarkedLine);
  }
}

void CFolianApp::ShowNextPlaybackScreen() {
  if (Document == nullptr) return;
  RepaintFlags = REPAINT_ALL;
  PartialRepaint = 0;
  const bool shown = ShowNeighbourScreen(1) != 0;
  if (!shown && Document->paginationStatus != kPaginationInProgress) {
    // The last screen has been read: playback ends there rather than going over it again.
    PlaybackStop();
    InvalidateRect(MainWindow, nullptr, TRUE);
    return;
  }
  // Both positions are -1, so the next MarkNext call starts at the top of the new screen.
  MarkedLine = -1;
  WordPosition = -1;
  // A screen that pagination has not mapped yet is waited for on the same screen, which starts
  // over: no highlight of its last pass stays.
  Screen.ClearMarks(-1);
  if (Playback.GetMode() == PlayByWord) {
    Screen.MarkNextWord(MarkedLine, WordPosition);
  } else if (Playback.GetMode() == PlayByLine) {
    Screen.MarkNextLine(MarkedLine);
  }
}

// Only Step and Progress results fall through to the invalidate at the end; NextScreen and any
// other result return first.
void CFolianApp::OnPlaybackTimer() {
  switch (Playback.OnTimer()) {
    case ::PlaybackNextScreen:
      ShowNextPlaybackScreen();
      return;
    case PlaybackStep:
      if (Playback.GetMode() == PlayByWord) {
        Screen.ClearMarks(MarkedLine);
        if (Screen.MarkNextWord(MarkedLine, WordPosition)) {
          RepaintFlags = REPAINT_TEXT | REPAINT_MARKED_LINES;
          PartialRepaint = 1;
        } else if (Playback.BeginAdvance() == ::PlaybackNextScreen) {
          ShowNextPlaybackScreen();
          return;
        }
      } else if (Playback.GetMode() == PlayByLine) {
        if (Screen.MarkNextLine(MarkedLine)) {
          RepaintFlags = REPAINT_TEXT | REPAINT_MARKED_LINES;
          PartialRepaint = 1;
        } else if (Playback.BeginAdvance() == ::PlaybackNextScreen) {
          ShowNextPlaybackScreen();
          return;
        }
      }
      break;
    case PlaybackProgress:
      // Only the progress bar is redrawn, which Paint does only once pagination is complete.
      RepaintFlags = REPAINT_PLAYBACK;
      PartialRepaint = 1;
      break;
    default:
      return;
  }
  // FALSE keeps the background, so a partial repaint does not erase lines it does not draw.
  InvalidateRect(MainWindow, nullptr, FALSE);
}
