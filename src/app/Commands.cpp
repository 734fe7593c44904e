// The main window's commands: the menu of the "Menu" soft key, the left soft key with its four
// roles, the font and find flows, and the check marks of the menu.
#include <string_view>

#include "app/FolianApp.h"
#include "app/MainWindow.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/BacklightKeeper.h"
#include "dialogs/FindDialog.h"
#include "dialogs/FontDialog.h"
#include "dialogs/FontSettings.h"
#include "dialogs/FontSizeSteps.h"
#include "dialogs/Help.h"
#include "dialogs/PlaybackSettingsDialog.h"
#include "dialogs/RecordSizes.h"
#include "document/FormatTxt.h"
#include "platform/Scoped.h"
#include "platform/commdlg.h"
#include "platform/font.h"
#include "platform/menu.h"
#include "platform/resource.h"
#include "platform/window.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"
#include "settings/SettingsKeys.h"

namespace {

// Every mode not listed, LEFT_KEY_OPEN included, reads "Open". Captions must stay within 15
// characters, because UpdateLeftSoftKey copies them into a 16-element buffer.
const WCHAR* LeftKeyCaption(int mode) {
  switch (mode) {
    case LEFT_KEY_FIND_NEXT:
      return u"Find Next";
    case LEFT_KEY_PAUSE:
      return u"Pause";
    case LEFT_KEY_RESUME:
      return u"Resume";
    case LEFT_KEY_CANCEL_SEARCH:
      return u"Cancel";
    default:
      return u"Open";
  }
}

void Check(HMENU menu, UINT command, bool checked) {
  CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

// Without a document, the dialog starts from the stored font settings and a confirmed choice is
// stored back, followed by any settings notice. With a document, it starts from the document's
// font and nothing is stored. Cancelling changes nothing; both confirmed paths end in ChangeFont.
void FontFlow(CFolianApp& app) {
  LOGFONTW font{};
  if (app.Document == nullptr) {
    LoadFontSettings(kFontSettingsKey, &font);
  } else {
    font = app.Document->font;
  }
  CHOOSEFONTW request{};
  request.lStructSize = kChooseFontSize;
  request.hwndOwner = app.MainWindow;
  request.lpLogFont = &font;
  request.Flags = CF_SCREENFONTS | CF_EFFECTS;
  if (!ShowFontDialog(&request)) return;
  if (app.Document == nullptr) {
    SaveFontSettings(kFontSettingsKey, &font);
    app.TellSettingsNotice();
  }
  app.ChangeFont(font);
}

// Ctrl+Plus and Ctrl+Minus: the document's font a point larger or smaller, as Select Font would
// set it; the document paginates again and keeps its place, as after Select Font.
void StepDocumentFont(CFolianApp& app, int steps) {
  if (app.Document == nullptr) return;
  // The display's vertical pixels per inch let StepFontSize convert between points and the
  // lfHeight in pixels.
  const int pixelsPerInch = GetDeviceCaps(ScopedDc(app.MainWindow).Get(), LOGPIXELSY);
  const LOGFONTW font = StepFontSize(app.Document->font, pixelsPerInch, steps);
  // When the step leaves the height unchanged, nothing is laid out again.
  if (font.lfHeight == app.Document->font.lfHeight) return;
  // The place is recorded before ChangeFont paginates anew, so the document can return to it.
  app.Document->ResumeAtPlaceShown();
  app.ChangeFont(font);
}

// The direction bits of the find request for a direction of the search, and back.
DWORD DirectionFlags(std::int32_t direction) {
  // SEARCH_DOWN and any unknown value map to FR_DOWN.
  switch (direction) {
    case SEARCH_UP:
      return 0;
    case SEARCH_FROM_BEGINNING:
      return FR_FROMBEGINNING;
    default:
      return FR_DOWN;
  }
}

std::int32_t DirectionOf(DWORD flags) {
  // FR_DOWN is tested first. The three directions survive a round trip through DirectionFlags and
  // back, and an unknown direction comes back as SEARCH_DOWN.
  if ((flags & FR_DOWN) != 0) return SEARCH_DOWN;
  return (flags & FR_FROMBEGINNING) != 0 ? SEARCH_FROM_BEGINNING : SEARCH_UP;
}

// True when the dialog was confirmed. The dialog opens at the direction chosen last, and the
// direction chosen now is kept for the search and for Find Next.
bool FindFlow(CFolianApp& app) {
  // The buffer is zero-filled and receives at most 259 characters, so the text handed to the
  // dialog is always terminated.
  WCHAR findWhat[SearchTextCapacity] = {};
  std::u16string_view(app.SearchText).copy(findWhat, SearchTextCapacity - 1);
  FINDREPLACEW request{};
  request.lStructSize = kFindReplaceSize;
  request.Flags = (app.MatchCase != 0 ? FR_MATCHCASE : 0) | FR_SHOWDIRECTION | DirectionFlags(app.SearchDirection);
  request.lpstrFindWhat = findWhat;
  request.wFindWhatLen = SearchTextCapacity;
  if (!ShowFindDialog(&request)) return false;
  std::u16string_view returned(findWhat);
  // The returned text is clipped to 259 characters, and a terminator is written right after the
  // copy.
  returned = returned.substr(0, SearchTextCapacity - 1);
  returned.copy(app.SearchText, returned.size());
  app.SearchText[returned.size()] = u'\0';
  app.MatchCase = (request.Flags & FR_MATCHCASE) != 0 ? 1 : 0;
  app.SearchDirection = DirectionOf(request.Flags);
  // The new text, case and direction only replace the old ones once the dialog is confirmed. A
  // cancelled dialog leaves the last search as it was.
  app.Find();
  return true;
}

void AboutFlow(CFolianApp& app) {
  WCHAR text[260] = {};
  // LoadStringW returns 0 when the string resource is missing, and then the built-in text is used.
  if (LoadStringW(app.Instance, IDS_ABOUT_TEXT, text, 260) == 0) {
    std::u16string_view(u"Folian Mobile\r\nby Quillane").copy(text, 259);
  }
  ShowAboutBox(app.MainWindow, app.Instance, text);
}

// Runs `open`; a PDF that needs passwords asks for them.
template <typename Open>
void OpenAndAskPassword(Open open) {
  // Only the kDocumentEncrypted result brings up the password dialog; any other result is ignored
  // here.
  if (open() == kDocumentEncrypted) RunPdfPasswordDialog();
}

}  // namespace

HMENU CFolianApp::MainPopup() const {
  // The "Menu" button keeps its pop-up handle in its lParam. A negative answer from
  // TB_GETBUTTONINFO means there is no such button, so callers must accept null.
  if (MenuBar == nullptr) return nullptr;
  TBBUTTONINFOW info{};
  info.cbSize = kButtonInfoSize;
  info.dwMask = TBIF_LPARAM;
  if (SendMessageW(MenuBar, TB_GETBUTTONINFO, IDM_MAIN_MENU, reinterpret_cast<LPARAM>(&info)) < 0) return nullptr;
  return reinterpret_cast<HMENU>(info.lParam);
}

void CFolianApp::UpdateLeftSoftKey() {
  if (MenuBar == nullptr) return;
  TBBUTTONINFOW info{};
  info.cbSize = kButtonInfoSize;
  info.dwMask = TBIF_TEXT;
  WCHAR caption[16] = {};
  // At most 15 characters are copied, so the caption stays terminated.
  std::u16string_view(LeftKeyCaption(LeftKeyMode)).copy(caption, 15);
  info.pszText = caption;
  SendMessageW(MenuBar, TB_SETBUTTONINFO, IDM_LEFT_SOFTKEY, reinterpret_cast<LPARAM>(&info));
}

void CFolianApp::UpdateMenuChecks() {
  HMENU menu = MainPopup();
  if (menu == nullptr) return;
  // If the mode is one of the three, exactly one of the three play checks is set.
  const int mode = Playback.GetMode();
  Check(menu, IDM_PLAY_BY_PAGE, mode == PlayByPage);
  Check(menu, IDM_PLAY_BY_WORD, mode == PlayByWord);
  Check(menu, IDM_PLAY_BY_LINE, mode == PlayByLine);
  Check(menu, IDM_SHOW_PAGE, Document != nullptr && Document->showPage != 0);
  // Only a plain text has an encoding to choose: a PDF names its characters itself.
  EnableMenuItem(menu, IDM_ENCODING, dynamic_cast<CFormat_TXT*>(Document.get()) != nullptr ? MF_ENABLED : MF_GRAYED);
  // The commands on the open document do nothing without one.
  for (UINT command : {IDM_SAVE_AS_TEXT, IDM_PROPERTIES, IDM_REFLOW})
    EnableMenuItem(menu, command, Document != nullptr ? MF_ENABLED : MF_GRAYED);
}

void CFolianApp::ToggleBacklight() {
  // Flips between 0 and 1. The check mark follows only when the pop-up exists, but the backlight
  // keeper is always told.
  BacklightOn = BacklightOn != 0 ? 0 : 1;
  HMENU menu = MainPopup();
  if (menu != nullptr) Check(menu, IDM_BACKLIGHT, BacklightOn != 0);
  SetBacklightKeeper(BacklightOn != 0 ? TRUE : FALSE);
}

int CFolianApp::OnLeftSoftKey() {
  // Only FindNext and BrowseAndOpen pass their result on; the other roles return 0. The result
  // matters because OpenAndAskPassword compares it with kDocumentEncrypted.
  switch (LeftKeyMode) {
    case LEFT_KEY_FIND_NEXT:
      return FindNext();
    case LEFT_KEY_PAUSE:
      PlaybackPause();
      return 0;
    case LEFT_KEY_RESUME:
      PlaybackStart();
      return 0;
    case LEFT_KEY_CANCEL_SEARCH:
      CancelSearch();
      return 0;
    default:
      return BrowseAndOpen();
  }
}

LRESULT OnMainCommand(HWND window, UINT command, WPARAM wParam, LPARAM lParam) {
  CFolianApp& app = *FolianApp;
  // Taken before the command runs, so a command that opens or closes a document is judged by
  // whether one was open when it arrived.
  const bool open = app.Document != nullptr;
  bool reset = false;
  switch (command) {
    case IDM_OPEN_PATH:
      // lParam carries a wide-string path; a zero lParam is ignored.
      if (lParam != 0) app.LoadDocument(CMyString(reinterpret_cast<const WCHAR*>(lParam)));
      break;
    case IDM_ABOUT:
      AboutFlow(app);
      reset = true;
      break;
    case IDM_LEFT_SOFTKEY:
      OpenAndAskPassword([&app] { return app.OnLeftSoftKey(); });
      break;
    case IDM_EXIT:
      SendMessageW(window, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(window));
      SendMessageW(window, WM_CLOSE, 0, 0);
      break;
    case IDM_FONT:
      FontFlow(app);
      reset = true;
      break;
    case IDM_FIND:
      reset = FindFlow(app);
      break;
    case IDM_FIND_NEXT:
      // With no search text, FindNext answers NEED_FIND_DIALOG. The command is then sent again as
      // IDM_FIND, synchronously, which opens the Find dialog.
      if (app.FindNext() == NEED_FIND_DIALOG) SendMessageW(window, WM_COMMAND, IDM_FIND, 0);
      break;
    case IDM_BACKLIGHT:
      app.ToggleBacklight();
      break;
    case IDM_PLAY_START:
      app.PlaybackStart();
      break;
    case IDM_PLAY_PAUSE:
      app.PlaybackPause();
      break;
    case IDM_PLAY_STOP:
      app.PlaybackStop();
      break;
    case IDM_PLAY_BY_PAGE:
      app.PlaybackSetMode(PlayByPage);
      break;
    case IDM_PLAY_BY_WORD:
      app.PlaybackSetMode(PlayByWord);
      break;
    case IDM_PLAY_BY_LINE:
      app.PlaybackSetMode(PlayByLine);
      break;
    case IDM_PLAYBACK_SETTINGS:
      ShowPlaybackSettings(window, app.Instance, &app.Playback);
      reset = true;
      break;
    case IDM_OPEN:
      OpenAndAskPassword([&app] { return app.BrowseAndOpen(); });
      reset = true;
      break;
    case IDM_GOTO_PAGE:
      if (open) RunGotoPageDialog();
      reset = open;
      break;
    case IDM_CLEAR_RECENT:
      app.ClearRecent();
      break;
    case IDM_REFLOW:
      app.ReFlow();
      break;
    case IDM_SHOW_PAGE:
      app.ChangeShowPage();
      break;
    case IDM_GENERAL_SETTINGS:
      RunGeneralSettingsDialog();
      reset = true;
      break;
    case IDM_ENCODING:
      if (dynamic_cast<CFormat_TXT*>(app.Document.get()) != nullptr) RunEncodingDialog();
      reset = true;
      break;
    case IDM_SAVE_AS_TEXT:
      app.SaveAsTextFlow();
      break;
    case IDM_PROPERTIES:
      app.PropertiesFlow();
      reset = open;
      break;
    case IDM_FIRST_PAGE:
      app.GotoScreen(1);
      reset = open;
      break;
    case IDM_NEXT_PAGE:
      app.NextScreen();
      break;
    case IDM_PREVIOUS_PAGE:
      app.PreviousScreen();
      break;
    case IDM_LAST_PAGE:
      if (open) {
        app.GotoScreen(app.Document->pageCount - 1);
        app.GotoScreen(app.Document->pageCount);
      }
      reset = open;
      break;
    case IDM_HELP:
      ShowHelp(window, IDS_HELP_MAIN);
      reset = true;
      break;
    case IDM_FONT_LARGER:
    case IDM_FONT_SMALLER:
      StepDocumentFont(app, command == IDM_FONT_LARGER ? 1 : -1);
      break;
    default:
      // The entry index is the offset from IDM_RECENT_FIRST, so IDM_RECENT_FIRST+2 opens entry 2.
      if (command >= IDM_RECENT_FIRST && command <= IDM_RECENT_LAST) {
        OpenAndAskPassword([&app, command] { return app.OpenRecent(static_cast<int>(command - IDM_RECENT_FIRST)); });
        break;
      }
      // Commands that are not handled here go to DefWindowProcW as WM_COMMAND.
      return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
  }
  // REPAINT_ALL is 29 = 1+4+8+16: text, page number, position bar and playback, without the marked
  // lines.
  if (reset) app.RepaintFlags = REPAINT_ALL;
  return 0;
}
