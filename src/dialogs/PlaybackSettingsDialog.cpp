#include "dialogs/PlaybackSettingsDialog.h"

#include <cstdint>
#include <limits>

#include "dialogs/DialogHelpers.h"
#include "dialogs/Help.h"
#include "platform/Scoped.h"
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/messages.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/window.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"

namespace {

// Full-screen, Done button, input panel down.
constexpr DWORD kDialogFlags = 13;
// The longest number the edit boxes are read for.
constexpr int kNumberLength = 19;

// The dialog's run: the playback it changes, the module of its resources and the bold label font,
// deleted when the run ends.
struct SettingsRun {
  SettingsRun(PlaybackSpeeds* target, HINSTANCE module) : playback(target), instance(module) {}
  SettingsRun(const SettingsRun&) = delete;
  SettingsRun& operator=(const SettingsRun&) = delete;

  PlaybackSpeeds* playback;
  HINSTANCE instance;
  ScopedFont labelFont;
};

SettingsRun* run = nullptr;

// The signed decimal number that the edit's text begins with (0 without digits), held to the
// 32-bit range.
std::int64_t ReadNumber(HWND dialog, int id) {
  WCHAR text[kNumberLength + 1] = {};
  GetDlgItemTextW(dialog, id, text, kNumberLength + 1);
  const WCHAR* c = text;
  while (*c == u' ' || *c == u'\t') ++c;
  const bool negative = *c == u'-';
  if (*c == u'-' || *c == u'+') ++c;
  std::int64_t value = 0;
  for (; *c >= u'0' && *c <= u'9'; ++c) {
    value = value * 10 + (*c - u'0');
    if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
  }
  return negative ? -value : value;
}

void ShowError(HWND dialog, const WCHAR* text) { MessageBoxW(dialog, text, u"Error", MB_ICONERROR); }

void FillControls(HWND dialog, const PlaybackSpeeds& playback) {
  switch (playback.GetMode()) {
    case PlayByWord:
      SetDlgItemTextW(dialog, IDC_SPEED_UNIT, u"Words Per Minute");
      break;
    case PlayByLine:
      SetDlgItemTextW(dialog, IDC_SPEED_UNIT, u"Lines Per Minute");
      break;
    default:
      SetDlgItemTextW(dialog, IDC_SPEED_UNIT, u"Seconds Per Page");
      break;
  }
  SetDlgItemInt(dialog, IDC_SPEED, static_cast<UINT>(playback.GetSpeedValue()), TRUE);
  SetDlgItemInt(dialog, IDC_PAUSE, static_cast<UINT>(playback.GetPause()), TRUE);
}

// The speed applies at once, for the current mode; a refused pause keeps the dialog open with the
// new speed already applied.
void Apply(HWND dialog, PlaybackSpeeds& playback) {
  const std::int64_t speed = ReadNumber(dialog, IDC_SPEED);
  if (speed < 1) {
    ShowError(dialog, u"Incorrect value");
    return;
  }
  switch (playback.GetMode()) {
    case PlayByWord:
      playback.SetWordsPerMinute(static_cast<std::int32_t>(speed));
      break;
    case PlayByLine:
      playback.SetLinesPerMinute(static_cast<std::int32_t>(speed));
      break;
    default: {
      // Beyond the 32-bit range of milliseconds the page time stays at its largest value.
      const std::int64_t milliseconds = speed * 1000;
      const std::int64_t largest = std::numeric_limits<std::int32_t>::max();
      playback.SetPageTime(static_cast<std::int32_t>(milliseconds < largest ? milliseconds : largest));
      break;
    }
  }
  const std::int64_t pause = ReadNumber(dialog, IDC_PAUSE);
  if (pause < 0) {
    ShowError(dialog, u"Incorrect pause time value");
    return;
  }
  playback.SetPause(static_cast<std::int32_t>(pause));
  EndDialog(dialog, IDOK);
}

INT_PTR OnInitDialog(HWND dialog) {
  if (!InitSoftKeyDialog(dialog, run->instance, IDR_DIALOG_BAR, kDialogFlags, TRUE)) {
    EndDialog(dialog, -1);
    return TRUE;
  }
  run->labelFont.Reset(CreateBoldUiFont());
  StretchDialogControls(dialog, run->labelFont.Get());
  FillControls(dialog, *run->playback);
  // The dialog gives the speed, its first control, the focus with its text selected.
  return TRUE;
}

}  // namespace

INT_PTR PlaybackSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (run == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(dialog);
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) return FALSE;
      SetFocus(GetDlgItem(dialog, IDC_SPEED));
      return TRUE;
    case WM_SETFOCUS:
      SetFocus(GetDlgItem(dialog, IDC_SPEED));
      return TRUE;
    case WM_SIZE:
      StretchDialogControls(dialog, run->labelFont.Get());
      return TRUE;
    case WM_HOTKEY:
      return PassBackToFocus(message, wParam, lParam);
    case WM_HELP:
      ShowHelp(dialog, IDS_HELP_PLAYBACK);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDM_DONE:
        case IDOK:
          Apply(dialog, *run->playback);
          return TRUE;
        case IDM_DIALOG_CANCEL:
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

INT_PTR ShowPlaybackSettings(HWND owner, HINSTANCE instance, PlaybackSpeeds* playback) {
  if (playback == nullptr) return -1;
  SettingsRun settings(playback, instance);
  run = &settings;
  const INT_PTR result =
      DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PLAYBACK_SETTINGS), owner, PlaybackSettingsDlgProc, 0);
  run = nullptr;
  return result;
}
