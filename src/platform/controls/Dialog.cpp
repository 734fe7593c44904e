// Modal dialogs from templates: creation, the dialog window procedure and the modal run.
#include "DialogState.h"
#include "ModalLoop.h"
#include "platform/gdi.h"
#include "platform/system.h"

namespace {

DeviceCore& Core() { return Device::Current().Core(); }

// For these two messages the dialog procedure's return value is the answer itself. For others,
// nonzero only means handled, and the answer comes from DWL_MSGRESULT.
bool AnswersWithReturnValue(UINT message) { return message == WM_INITDIALOG || message == WM_CTLCOLORSTATIC; }

LRESULT DefaultDialogHandling(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return 1;
    }
    case WM_CLOSE:
      // Closing is turned into a Cancel command, so the dialog procedure handles both the same
      // way.
      Core().Send(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
      return 0;
    case WM_KEYDOWN:
      return PassKeyToDialog(hwnd, static_cast<UINT>(wParam)) ? 1 : 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      // Only the scroll indicator is painted here; WM_ERASEBKGND fills the white background.
      if (dc != nullptr) DrawDialogScrollIndicator(hwnd, dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_GETFONT: {
      DialogState* state = FindDialogState(hwnd);
      return state == nullptr ? 0 : reinterpret_cast<LRESULT>(state->font);
    }
    case WM_DESTROY:
      // The dialog owns the font created with it. It is deleted once and nulled, so a later
      // WM_GETFONT answers 0.
      if (DialogState* state = FindDialogState(hwnd); state != nullptr && state->font != nullptr) {
        DeleteObject(state->font);
        state->font = nullptr;
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Template coordinates are dialog units, which MapDialogRect turns into pixels. Creation stops at
// the first control that fails, and false lets the caller destroy the dialog. Each control gets
// the dialog font without a repaint.
bool CreateControls(HWND dialog, HINSTANCE instance, const DialogTemplate& dialogTemplate, HFONT font) {
  for (const DialogControl& control : dialogTemplate.controls) {
    RECT rect{control.x, control.y, control.x + control.cx, control.y + control.cy};
    MapDialogRect(dialog, &rect);
    const std::u16string className(control.className);
    const std::u16string text(control.text);
    HWND hwnd = CreateWindowExW(0, className.c_str(), text.c_str(), control.style | WS_CHILD, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(control.id)), instance, nullptr);
    if (hwnd == nullptr) return false;
    Core().Send(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return true;
}

HWND CreateDialogWindow(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND owner, DLGPROC proc,
                        LPARAM param) {
  HFONT font = CreateDialogFont(dialogTemplate.fontFace, dialogTemplate.fontSize);
  if (font == nullptr) return nullptr;
  const DialogBaseUnits units = MeasureDialogFont(font);
  RECT rect{dialogTemplate.x, dialogTemplate.y, dialogTemplate.x + dialogTemplate.cx,
            dialogTemplate.y + dialogTemplate.cy};
  // X scales by the horizontal base unit over 4, and y by the vertical base unit over 8. Example:
  // base 8 by 16 turns cx 160 into 320 pixels and cy 100 into 200.
  rect.left = MulDiv(rect.left, units.x, 4);
  rect.right = MulDiv(rect.right, units.x, 4);
  rect.top = MulDiv(rect.top, units.y, 8);
  rect.bottom = MulDiv(rect.bottom, units.y, 8);
  const RECT desktop = Core().VisibleDesktop();
  // The template position is relative to the visible desktop.
  OffsetRect(&rect, desktop.left, desktop.top);

  const std::u16string title(dialogTemplate.title);
  // WS_CHILD is stripped, and WS_POPUP and WS_VISIBLE are forced, whatever the template says.
  const DWORD style = (dialogTemplate.style & ~WS_CHILD) | WS_POPUP | WS_VISIBLE;
  HWND dialog = CreateWindowExW(0, DialogClassName.data(), title.c_str(), style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, owner, nullptr, instance, nullptr);
  if (dialog == nullptr) {
    // The state does not own the font yet, so it is freed here.
    DeleteObject(font);
    return nullptr;
  }
  auto state = std::make_unique<DialogState>();
  state->proc = proc;
  state->font = font;
  state->baseX = units.x;
  state->baseY = units.y;
  // From here WM_DESTROY frees the font, so the later failure path destroys the window without
  // deleting the font itself. The state is in place before the controls and WM_INITDIALOG need it.
  Core().Find(dialog)->extra = std::move(state);

  if (!CreateControls(dialog, instance, dialogTemplate, font)) {
    DestroyWindow(dialog);
    return nullptr;
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  InvalidateRect(dialog, nullptr, TRUE);
  // A nonzero answer to WM_INITDIALOG asks for focus on the first tab item. The procedure may end
  // the dialog meanwhile, hence the IsWindow check.
  const LRESULT focusFirst = Core().Send(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) return nullptr;
  if (focusFirst != 0 && first != nullptr) GiveDialogFocus(first);
  HWND focus = GetFocus();
  // If the focus is nowhere inside the dialog, the dialog itself takes it.
  if (focus == nullptr || !Core().IsSelfOrDescendant(focus, dialog)) SetFocus(dialog);
  return dialog;
}

// The dialog's procedure first, then the default handling of what it leaves.
LRESULT DispatchToDialog(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* state = FindDialogState(hwnd);
  if (state != nullptr && state->proc != nullptr) {
    const INT_PTR handled = state->proc(hwnd, message, wParam, lParam);
    if (handled != 0) {
      if (AnswersWithReturnValue(message)) return handled;
      // The state is looked up again because the procedure may have destroyed the window.
      state = FindDialogState(hwnd);
      return state == nullptr ? 0 : state->msgResult;
    }
  }
  return DefaultDialogHandling(hwnd, message, wParam, lParam);
}

}  // namespace

DialogState* FindDialogState(HWND hwnd) {
  Window* window = Core().Find(hwnd);
  return window == nullptr ? nullptr : dynamic_cast<DialogState*>(window->extra.get());
}

HWND DialogOf(HWND hwnd) {
  // The walk climbs parents to the first window with a DialogState. It stops at the first window
  // without WS_CHILD, so it never leaves the top-level window.
  for (Window* window = Core().Find(hwnd); window != nullptr; window = Core().Find(window->parent)) {
    if (dynamic_cast<DialogState*>(window->extra.get()) != nullptr) return window->handle;
    if (!(window->style & WS_CHILD)) break;
  }
  return nullptr;
}

LONG_PTR DialogState::GetLong(int index) const {
  switch (index) {
    case DWL_MSGRESULT:
      return msgResult;
    case DWL_DLGPROC:
      return reinterpret_cast<LONG_PTR>(proc);
    case DWL_USER:
      return user;
    default:
      // An unknown index reads as 0.
      return 0;
  }
}

LONG_PTR DialogState::SetLong(int index, LONG_PTR value) {
  // An unknown index changes nothing and returns 0, not the previous value.
  const LONG_PTR previous = GetLong(index);
  switch (index) {
    case DWL_MSGRESULT:
      msgResult = value;
      break;
    case DWL_DLGPROC:
      proc = reinterpret_cast<DLGPROC>(value);
      break;
    case DWL_USER:
      user = value;
      break;
    default:
      return 0;
  }
  return previous;
}

LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The procedure sees WM_SIZE before the scroll is fitted, so its resizing of controls counts.
  const LRESULT result = DispatchToDialog(hwnd, message, wParam, lParam);
  // The window and its controls (which the procedure may have stretched) have a new size: the
  // scroll keeps to the controls and the focus stays in view.
  if (message == WM_SIZE) FitDialogScroll(hwnd);
  return result;
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param) {
  // -1 reports any failure: no template, no window, or a loop that ended without EndDialog.
  if (dialogTemplate == nullptr) return -1;
  // The focus is remembered so that it can return there once the dialog is destroyed.
  HWND previousFocus = GetFocus();
  HWND dialog = CreateDialogWindow(instance, *dialogTemplate, owner, proc, param);
  if (dialog == nullptr) return -1;
  const bool ended = RunModalLoop(dialog, [dialog] {
                       DialogState* state = FindDialogState(dialog);
                       return state == nullptr || state->ended;
                     }) != FALSE;
  DialogState* state = FindDialogState(dialog);
  const INT_PTR result = ended && state != nullptr ? state->result : -1;
  ShowWindow(dialog, SW_HIDE);
  DestroyWindow(dialog);
  if (IsWindow(previousFocus)) {
    SetFocus(previousFocus);
  } else if (IsWindow(owner)) {
    SetForegroundWindow(owner);
  }
  return result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param) {
  const ResourceProvider* resources = FindResources(instance);
  const std::optional<UINT> id = ResourceIdOf(templateName);
  // The name must carry a numeric resource id, and the instance must have resources.
  if (resources == nullptr || !id) return -1;
  return DialogBoxIndirectParamW(instance, resources->Dialog(*id), owner, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* state = FindDialogState(dialog);
  if (state == nullptr) return FALSE;
  // Only marks the end; DialogBoxIndirectParamW sees the flag, reads the result and destroys the
  // window.
  state->ended = true;
  state->result = result;
  ShowWindow(dialog, SW_HIDE);
  // Wakes the dialog's loop when it is called from outside a message, as a script step may.
  PostMessageW(dialog, WM_NULL, 0, 0);
  return TRUE;
}
