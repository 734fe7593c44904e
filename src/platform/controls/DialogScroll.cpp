// Dialogs taller than their window. A template with WS_VSCROLL asks for a dialog that scrolls: its
// controls move up and down so that the focused one is always in view (a key must never act on a
// control the user cannot see), and a thin indicator along the right edge shows which part of the
// dialog is on the screen.
#include <algorithm>
#include <vector>

#include "ControlBase.h"
#include "DialogState.h"
#include "ShellWindows.h"
#include "platform/colors.h"
#include "platform/gdi.h"

namespace {

DeviceCore& Core() { return Device::Current().Core(); }

// Pixels kept between a control brought into view and the edge of the dialog.
constexpr int kViewMargin = 2;
// The indicator: a track two pixels wide at the right edge, where the controls keep a margin, and
// a thumb of at least this many pixels.
constexpr int kIndicatorWidth = 2;
constexpr int kMinimumThumb = 6;

int HeightOf(const RECT& rect) { return rect.bottom - rect.top; }

// A top and bottom in the coordinates of the unscrolled dialog.
struct Span {
  int top;
  int bottom;
};

Span SpanOf(const Window& dialog, const DialogState& state, const RECT& screenRect) {
  return Span{screenRect.top - dialog.rect.top + state.scrollY, screenRect.bottom - dialog.rect.top + state.scrollY};
}

// The dialog's soft-key bar is its child but no part of its content: it stays at the bottom.
bool IsSoftKeyBar(HWND child) { return HasClass(child, kSoftKeyBarClass); }

// The span of the dialog's visible controls.
Span ControlsSpan(const Window& dialog, const DialogState& state) {
  Span controls{0, 0};
  bool first = true;
  for (HWND child : dialog.children) {
    const Window* window = Core().Find(child);
    if (window == nullptr || !(window->style & WS_VISIBLE) || IsSoftKeyBar(child)) continue;
    const Span span = SpanOf(dialog, state, window->rect);
    controls = first ? span : Span{std::min(controls.top, span.top), std::max(controls.bottom, span.bottom)};
    first = false;
  }
  return controls;
}

// The height of the dialog's content: down to its lowest visible control, and the margin below it.
int ContentHeight(const Window& dialog, const DialogState& state) {
  return ControlsSpan(dialog, state).bottom + kViewMargin;
}

bool Scrolls(const Window* dialog) { return dialog != nullptr && (dialog->style & WS_VSCROLL) != 0; }

int Clamped(const Window& dialog, const DialogState& state, int scrollY) {
  return std::clamp(scrollY, 0, std::max(0, ContentHeight(dialog, state) - HeightOf(dialog.rect)));
}

// Moves every control by the change of the scroll to `scrollY`.
void ScrollTo(Window& dialog, DialogState& state, int scrollY) {
  const int delta = scrollY - state.scrollY;
  if (delta == 0) return;
  state.scrollY = scrollY;
  const std::vector<HWND> children = dialog.children;
  for (HWND child : children) {
    const Window* window = Core().Find(child);
    if (window == nullptr || IsSoftKeyBar(child)) continue;
    SetWindowPos(child, nullptr, window->rect.left - dialog.rect.left, window->rect.top - dialog.rect.top - delta, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(dialog.handle, nullptr, TRUE);
}

// The dialog's child that is `hwnd` or holds it.
HWND ChildOfDialog(const Window& dialog, HWND hwnd) {
  for (Window* window = Core().Find(hwnd); window != nullptr; window = Core().Find(window->parent)) {
    if (window->parent == dialog.handle) return window->handle;
  }
  return nullptr;
}

// The visible labels stacked right above `child`, with it: the part of the dialog that belongs to it.
Span WithLabels(const Window& dialog, const DialogState& state, HWND child, Span span) {
  const auto at = std::find(dialog.children.begin(), dialog.children.end(), child);
  for (auto it = std::make_reverse_iterator(at); it != dialog.children.rend(); ++it) {
    const Window* label = Core().Find(*it);
    if (label == nullptr || !(label->style & WS_VISIBLE) || !HasClass(*it, ClassStatic)) break;
    const Span above = SpanOf(dialog, state, label->rect);
    if (above.bottom > span.top) break;
    span.top = above.top;
  }
  return span;
}

// The least scroll from `scrollY` that shows all of `span` in a view of `view` pixels.
int Showing(int scrollY, int view, Span span) {
  if (span.top - kViewMargin < scrollY) return span.top - kViewMargin;
  if (span.bottom + kViewMargin > scrollY + view) return span.bottom + kViewMargin - view;
  return scrollY;
}

}  // namespace

void ScrollIntoDialogView(HWND control) {
  HWND dialogHandle = DialogOf(control);
  Window* dialog = Core().Find(dialogHandle);
  DialogState* state = FindDialogState(dialogHandle);
  const Window* focused = Core().Find(control);
  if (!Scrolls(dialog) || state == nullptr || focused == nullptr || dialogHandle == control) return;
  const HWND child = ChildOfDialog(*dialog, control);
  if (child == nullptr) return;
  const int view = HeightOf(dialog->rect);
  const Span own = SpanOf(*dialog, *state, focused->rect);
  Span labelled = WithLabels(*dialog, *state, child, own);
  // The first control of the dialog shows the dialog's top with it.
  if (labelled.top <= ControlsSpan(*dialog, *state).top) labelled.top = std::min(labelled.top, kViewMargin);
  // The control with its labels when they fit together, else the control (its top when even that
  // is taller than the view).
  int scrollY = state->scrollY;
  if (labelled.bottom - labelled.top + 2 * kViewMargin <= view) {
    scrollY = Showing(scrollY, view, labelled);
  } else if (own.bottom - own.top + 2 * kViewMargin <= view) {
    scrollY = Showing(scrollY, view, own);
  } else {
    scrollY = own.top - kViewMargin;
  }
  ScrollTo(*dialog, *state, Clamped(*dialog, *state, scrollY));
}

void FitDialogScroll(HWND dialogHandle) {
  Window* dialog = Core().Find(dialogHandle);
  DialogState* state = FindDialogState(dialogHandle);
  if (!Scrolls(dialog) || state == nullptr) return;
  ScrollTo(*dialog, *state, Clamped(*dialog, *state, state->scrollY));
  HWND focus = GetFocus();
  if (focus != nullptr && DialogOf(focus) == dialogHandle) ScrollIntoDialogView(focus);
}

void DrawDialogScrollIndicator(HWND dialogHandle, HDC dc) {
  const Window* dialog = Core().Find(dialogHandle);
  const DialogState* state = FindDialogState(dialogHandle);
  if (!Scrolls(dialog) || state == nullptr) return;
  const int view = HeightOf(dialog->rect);
  const int content = ContentHeight(*dialog, *state);
  if (content <= view || view <= 0) return;
  const int right = dialog->rect.right - dialog->rect.left;
  FillSolid(dc, RECT{right - kIndicatorWidth, 0, right, view}, GetSysColor(COLOR_SCROLLBAR));
  // The thumb is as long, against the track, as the view against the content, and travels the
  // track as the scroll travels its range.
  const int thumb = std::clamp(view * view / content, std::min(kMinimumThumb, view), view);
  const int top = (view - thumb) * std::clamp(state->scrollY, 0, content - view) / (content - view);
  FillSolid(dc, RECT{right - kIndicatorWidth, top, right, top + thumb}, GetSysColor(COLOR_ACTIVECAPTION));
}
