// Runs a dialog from a template built in a test, with a procedure that records what the dialog
// reports, driven from inside by a script of input.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/headless/HeadlessBackend.h"

struct DialogRun {
  std::function<BOOL(HWND)> init;            // WM_INITDIALOG; its answer
  std::function<void(HWND, NMHDR&)> notify;  // WM_NOTIFY
  std::vector<WPARAM> commands;              // WM_COMMAND wParams, in order
  std::vector<UINT> notifications;           // WM_NOTIFY codes, in order
  HWND dialog = nullptr;

  int CommandCount(WORD id, WORD code) const {
    int count = 0;
    for (WPARAM command : commands) count += LOWORD(command) == id && HIWORD(command) == code;
    return count;
  }
};

inline DialogRun*& CurrentRun() {
  static DialogRun* run = nullptr;
  return run;
}

inline INT_PTR RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogRun& run = *CurrentRun();
  switch (message) {
    case WM_INITDIALOG:
      run.dialog = dialog;
      return run.init ? run.init(dialog) : TRUE;
    case WM_COMMAND:
      run.commands.push_back(wParam);
      return TRUE;
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(lParam);
      run.notifications.push_back(header.code);
      if (run.notify) run.notify(dialog, header);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

inline InputStep Press(UINT vk) { return InputStep{vk, {}, {}, {}, {}}; }
inline InputStep Type(std::u16string text) { return InputStep{0, std::move(text), {}, {}, {}}; }
// Runs `check` when the device is idle at that point of the script.
inline InputStep Check(std::function<void()> check) {
  return InputStep{0,
                   {},
                   [check = std::move(check)] {
                     check();
                     return true;
                   },
                   {},
                   {}};
}
inline InputStep End(INT_PTR result) {
  return Check([result] { EndDialog(headless::TopDialog(), result); });
}

inline INT_PTR RunDialog(const DialogTemplate& dialogTemplate, DialogRun& run, std::vector<InputStep> steps) {
  CurrentRun() = &run;
  headless::QueueInput(std::move(steps));
  const INT_PTR result = DialogBoxIndirectParamW(nullptr, &dialogTemplate, nullptr, &RecordingDialogProc, 0);
  CurrentRun() = nullptr;
  return result;
}

// A dialog of `controls` in the system font at 8 points.
inline DialogTemplate MakeTemplate(std::span<const DialogControl> controls) {
  return DialogTemplate{u"Test", WS_POPUP | WS_CAPTION, 0, 0, 120, 100, u"System", 8, controls};
}

inline constexpr DWORD Shown = WS_CHILD | WS_VISIBLE;
