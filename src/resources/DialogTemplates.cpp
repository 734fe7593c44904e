// The dialog templates. All but the Find dialog are made full-screen at run time and their
// controls stretched to the screen's width, so their own size is nominal; the Find dialog keeps
// its size and is centred.
#include <array>

#include "platform/controls.h"
#include "platform/window.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"

namespace {

// Every control built by the helpers below starts from this style. Hidden later clears WS_VISIBLE
// again for the Save File As properties rows.
constexpr DWORD Shown = WS_CHILD | WS_VISIBLE;

// All labels share IDC_STATIC as their id, so no single label can be looked up by id. Static takes
// an id of its own, as IDC_PAGE_RANGE and IDC_SPEED_UNIT use.
constexpr DialogControl Label(std::u16string_view text, int x, int y, int cx, int cy) {
  return {ClassStatic, text, IDC_STATIC, x, y, cx, cy, Shown};
}
constexpr DialogControl Static(UINT id, std::u16string_view text, int x, int y, int cx, int cy) {
  return {ClassStatic, text, id, x, y, cx, cy, Shown};
}
// An edit always starts with empty text. The style argument picks its kind: NumberEdit, TextEdit,
// ReadOnlyEdit or the font ones.
constexpr DialogControl Edit(UINT id, DWORD style, int x, int y, int cx, int cy) {
  return {ClassEdit, u"", id, x, y, cx, cy, Shown | style};
}
// UserCheckBox lets the user toggle the box. DisplayCheckBox (BS_CHECKBOX) only shows a state that
// the program sets.
constexpr DialogControl CheckBox(UINT id, std::u16string_view text, DWORD style, int x, int y, int cx, int cy) {
  return {ClassButton, text, id, x, y, cx, cy, Shown | style};
}
// With the up-down that follows it, the phone's one-line list.
constexpr DialogControl ListBox(UINT id, DWORD style, int x, int y, int cx, int cy) {
  // Every list box gets LBS_NOTIFY and WS_TABSTOP. The style argument only adds to these, for
  // example WS_BORDER in the Pocket PC font and Find layouts.
  return {ClassListBox, u"", id, x, y, cx, cy, Shown | LBS_NOTIFY | WS_TABSTOP | style};
}
// With UDS_AUTOBUDDY the up-down binds to the control just before it in the array, so it must stay
// right after its edit or list box. With ExpandingSpin, the title text heads the full-screen
// choice; otherwise the text is left empty.
constexpr DialogControl UpDown(UINT id, std::u16string_view title, DWORD style, int x, int y, int cx, int cy) {
  return {ClassUpDown, title, id, x, y, cx, cy, Shown | style};
}
constexpr DialogControl ListView(UINT id, DWORD style, int x, int y, int cx, int cy) {
  return {ClassListView, u"", id, x, y, cx, cy, Shown | style};
}
// Shown only in the properties mode of the Save File As dialog.
constexpr DialogControl Hidden(DialogControl control) {
  // The control is taken by value, so only the copy loses WS_VISIBLE. Being constexpr, it can be
  // used inside the constant tables.
  control.style &= ~WS_VISIBLE;
  return control;
}

// An up-down bound to the control before it, at that control's right side, stepped with the
// left and right keys. Those that set their buddy's number write no thousands separator, which
// the dialogs would read back as a smaller number.
constexpr DWORD Spin = UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_HORZ | UDS_ARROWKEYS | UDS_WRAP;
// UDS_SETBUDDYINT makes the up-down write its position into the buddy edit as a number.
constexpr DWORD NumberSpin = Spin | UDS_SETBUDDYINT | UDS_NOTHOUSANDS;
// Used for one-line lists that open a full-screen choice titled with the up-down's text.
constexpr DWORD ExpandingSpin = Spin | UDS_EXPANDABLE;

// Accepts digits only, right-aligned, and scrolls sideways when the text is longer than the box.
constexpr DWORD NumberEdit = ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD TextEdit = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP;
// Without WS_TABSTOP these property fields are skipped when focus moves with the keys.
constexpr DWORD ReadOnlyEdit = ES_READONLY | ES_AUTOHSCROLL;
constexpr DWORD UserCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD DisplayCheckBox = BS_CHECKBOX;

// Unlike FramedDialog, this has no DS_MODALFRAME. Only the Find dialog uses the framed style.
constexpr DWORD FullScreenDialog = WS_POPUP | WS_CAPTION;
constexpr DWORD FramedDialog = WS_POPUP | WS_CAPTION | DS_MODALFRAME;

// N is deduced from the array passed in, so each control table may have any length. The position
// is always 0,0, and the font is always "System" at 8 points.
template <std::size_t N>
constexpr DialogTemplate Dialog(std::u16string_view title, DWORD style, int cx, int cy,
                                const std::array<DialogControl, N>& controls) {
  return {title, style, 0, 0, cx, cy, u"System", 8, controls};
}

// The edit spans x 2 to 98 and its up-down starts at 96, so the two overlap by two dialog units.
// UDS_ALIGNRIGHT puts the up-down at the edit's right side in any case.
constexpr std::array PlaybackSettingsControls{
    Label(u"Reading Speed:", 2, 2, 96, 9),
    Edit(IDC_SPEED, NumberEdit, 2, 11, 96, 12),
    UpDown(IDC_SPEED_SPIN, u"", NumberSpin, 96, 12, 16, 11),
    Static(IDC_SPEED_UNIT, u"Seconds Per Page", 2, 26, 95, 10),
    Label(u"Pause Before Advancing:", 2, 40, 96, 9),
    Edit(IDC_PAUSE, NumberEdit, 2, 49, 96, 12),
    UpDown(IDC_PAUSE_SPIN, u"", NumberSpin, 96, 50, 16, 11),
};

// IDC_PAGE_RANGE starts with empty text.
constexpr std::array GotoPageControls{
    Label(u"Goto Page Number:", 2, 2, 96, 9),
    Edit(IDC_PAGE_NUMBER, NumberEdit, 2, 11, 96, 12),
    UpDown(IDC_PAGE_SPIN, u"", NumberSpin, 96, 12, 16, 11),
    Static(IDC_PAGE_RANGE, u"", 2, 26, 95, 10),
};

constexpr std::array GeneralSettingsControls{
    CheckBox(IDC_IGNORE_LINE_BREAKS, u"Ignore Line Breaks", UserCheckBox, 2, 2, 96, 10),
    CheckBox(IDC_CACHE_IN_USER_FOLDER, u"Caches in Cache Folder", UserCheckBox, 2, 14, 96, 10),
};

// The list names the encodings at the screen's width; the one in use is named below it in full.
constexpr std::array EncodingControls{
    Label(u"Read the text as:", 2, 2, 96, 9),
    ListBox(IDC_ENCODING, 0, 2, 11, 96, 11),
    UpDown(IDC_ENCODING_SPIN, u"Encoding", ExpandingSpin, 88, 11, 10, 11),
    Label(u"In use:", 2, 27, 96, 9),
    Static(IDC_ENCODING_IN_USE, u"", 2, 36, 96, 20),
};

// The password edit adds ES_PASSWORD so that typed characters are masked. The user edit shows its
// text.
constexpr std::array PdfPasswordControls{
    Label(u"User", 2, 2, 96, 10),
    Edit(IDC_PDF_USER, TextEdit, 2, 11, 96, 12),
    Label(u"Password:", 2, 26, 95, 10),
    Edit(IDC_PDF_PASSWORD, TextEdit | ES_PASSWORD, 2, 33, 96, 12),
};

// Unlike NumberEdit, this has no ES_RIGHT. No up-down follows it in any font table;
// IDC_FONT_SIZE_SPIN is created at run time.
constexpr DWORD FontSizeEdit = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;
// A bordered, read-only, centred multi-line box used for the sample text.
constexpr DWORD FontPreview = ES_READONLY | ES_CENTER | ES_MULTILINE | WS_BORDER;

// The layout for a Smartphone. The preview starts at x −1 with width 104, so it reaches x 103, the
// dialog's nominal width, and runs one unit past the left edge.
constexpr std::array FontControls{
    ListBox(IDC_FONT_FACE, 0, 2, 2, 96, 11),
    UpDown(IDC_FONT_FACE_SPIN, u"Typeface", ExpandingSpin, 88, 2, 10, 11),
    Edit(IDC_FONT_SIZE, FontSizeEdit, 2, 13, 96, 11),
    ListBox(IDC_FONT_WEIGHT, 0, 2, 24, 96, 11),
    UpDown(IDC_FONT_WEIGHT_SPIN, u"Font Weight", ExpandingSpin, 88, 24, 10, 11),
    ListBox(IDC_FONT_STYLE, 0, 2, 35, 96, 11),
    UpDown(IDC_FONT_STYLE_SPIN, u"Font Style", ExpandingSpin, 88, 35, 10, 11),
    CheckBox(IDC_FONT_CLEARTYPE, u"Enable ClearType", UserCheckBox, 2, 47, 96, 10),
    Edit(IDC_FONT_PREVIEW, FontPreview, -1, 58, 104, 90),
};

// The same controls as FontControls, laid out to the 114-unit width of IDD_FONT_HIGHDPI. The
// preview runs from x −2 to 120.
constexpr std::array FontHighDpiControls{
    ListBox(IDC_FONT_FACE, 0, 2, 2, 114, 11),
    UpDown(IDC_FONT_FACE_SPIN, u"Typeface", ExpandingSpin, 106, 2, 10, 11),
    Edit(IDC_FONT_SIZE, FontSizeEdit, 2, 13, 114, 11),
    ListBox(IDC_FONT_WEIGHT, 0, 2, 25, 114, 11),
    UpDown(IDC_FONT_WEIGHT_SPIN, u"Font Weight", ExpandingSpin, 106, 25, 10, 11),
    ListBox(IDC_FONT_STYLE, 0, 2, 36, 114, 11),
    UpDown(IDC_FONT_STYLE_SPIN, u"Font Style", ExpandingSpin, 106, 36, 10, 11),
    CheckBox(IDC_FONT_CLEARTYPE, u"Enable ClearType", UserCheckBox, 2, 48, 114, 10),
    Edit(IDC_FONT_PREVIEW, FontPreview, -2, 60, 122, 80),
};

// Here the up-downs use plain Spin without UDS_EXPANDABLE, so no full-screen choice opens. The
// size edit sits on the typeface row at x 109, to the right of the list's up-down.
constexpr std::array FontPocketPCControls{
    Label(u"Typeface:", 2, 2, 36, 8),
    ListBox(IDC_FONT_FACE, WS_BORDER, 39, 2, 68, 12),
    UpDown(IDC_FONT_FACE_SPIN, u"Typeface", Spin, 97, 2, 10, 12),
    Edit(IDC_FONT_SIZE, FontSizeEdit | WS_BORDER, 109, 2, 27, 12),
    Label(u"Weight:", 2, 16, 36, 8),
    ListBox(IDC_FONT_WEIGHT, WS_BORDER, 39, 16, 97, 12),
    UpDown(IDC_FONT_WEIGHT_SPIN, u"Font Weight", Spin, 126, 16, 10, 12),
    Label(u"Style:", 2, 30, 36, 8),
    ListBox(IDC_FONT_STYLE, WS_BORDER, 39, 30, 97, 12),
    UpDown(IDC_FONT_STYLE_SPIN, u"Font Style", Spin, 126, 30, 10, 12),
    CheckBox(IDC_FONT_CLEARTYPE, u"Enable ClearType", UserCheckBox, 3, 45, 114, 10),
    Edit(IDC_FONT_PREVIEW, FontPreview, -2, 57, 142, 117),
};

// The element type and size are written out because class template argument deduction cannot
// deduce them from empty braces.
constexpr std::array<DialogControl, 0> AboutControls{};

constexpr std::array FindControls{
    Label(u"Find what:", 2, 2, 92, 8),
    Edit(IDC_FIND_WHAT, TextEdit, 3, 12, 90, 12),
    Label(u"Direction:", 2, 26, 92, 8),
    ListBox(IDC_FIND_DIRECTION, WS_BORDER, 3, 36, 90, 11),
    UpDown(IDC_FIND_DIRECTION_SPIN, u"", Spin, 83, 36, 10, 11),
    CheckBox(IDC_FIND_MATCH_CASE, u"Match case", UserCheckBox, 2, 50, 92, 10),
};

// Each up-down sits at its list's right edge minus 10. For example, the folder list runs from 2 to
// 92, so its up-down is at 82; the other lists run from 2 to 98, so theirs are at 88. The hidden
// rows step down by 10 to y 338, far below the nominal height of 105, and the template adds
// WS_VSCROLL.
constexpr std::array SaveAsControls{
    Label(u"Name:", 2, 2, 96, 8),
    Edit(IDC_SAVE_NAME, TextEdit, 2, 12, 96, 11),
    Label(u"Folder:", 2, 26, 96, 8),
    ListBox(IDC_SAVE_FOLDER, 0, 2, 36, 90, 11),
    UpDown(IDC_SAVE_FOLDER_SPIN, u"Folder", ExpandingSpin, 82, 36, 10, 11),
    Label(u"Location:", 2, 50, 96, 8),
    ListBox(IDC_SAVE_LOCATION, 0, 2, 60, 96, 11),
    UpDown(IDC_SAVE_LOCATION_SPIN, u"Save Location", ExpandingSpin, 88, 60, 10, 11),
    Label(u"Type:", 2, 74, 96, 8),
    ListBox(IDC_SAVE_TYPE, 0, 2, 84, 96, 11),
    UpDown(IDC_SAVE_TYPE_SPIN, u"File Type", ExpandingSpin, 88, 84, 10, 11),
    Hidden(Label(u"Size:", 2, 98, 96, 8)),
    Hidden(Edit(IDC_PROP_SIZE, ReadOnlyEdit, 2, 108, 96, 11)),
    Hidden(Label(u"Created:", 2, 122, 96, 8)),
    Hidden(Edit(IDC_PROP_CREATED, ReadOnlyEdit, 2, 132, 96, 11)),
    Hidden(Label(u"Last Access:", 2, 146, 96, 8)),
    Hidden(Edit(IDC_PROP_ACCESSED, ReadOnlyEdit, 2, 156, 96, 11)),
    Hidden(Label(u"Last Save:", 2, 170, 96, 8)),
    Hidden(Edit(IDC_PROP_WRITTEN, ReadOnlyEdit, 2, 180, 96, 11)),
    Hidden(Static(IDC_PROP_ENCODING_LABEL, u"Encoding:", 2, 194, 96, 8)),
    Hidden(Edit(IDC_PROP_ENCODING, ReadOnlyEdit, 2, 204, 96, 11)),
    Hidden(CheckBox(IDC_ATTR_READONLY, u"Read-only", UserCheckBox, 2, 218, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_HIDDEN, u"Hidden", UserCheckBox, 2, 228, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_SYSTEM, u"System", UserCheckBox, 2, 238, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_ARCHIVE, u"Archive", UserCheckBox, 2, 248, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_REMOVABLE, u"Removable", DisplayCheckBox, 2, 258, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_TEMPORARY, u"Temporary", DisplayCheckBox, 2, 268, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_COMPRESSED, u"Compressed", DisplayCheckBox, 2, 278, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_ENCRYPTED, u"Encrypted", DisplayCheckBox, 2, 288, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_OFFLINE, u"Offline", DisplayCheckBox, 2, 298, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_SPARSE, u"Sparce File", DisplayCheckBox, 2, 308, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_IN_ROM, u"In-ROM", DisplayCheckBox, 2, 318, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_ROM_MODULE, u"ROM Module", DisplayCheckBox, 2, 328, 96, 9)),
    Hidden(CheckBox(IDC_ATTR_ROM_STATIC, u"ROM Static Refrence", DisplayCheckBox, 2, 338, 96, 9)),
};

// The disabled, read-only folder line is 11 units high, and the list starts just below it at y 11.
// With LVS_OWNERDATA the list holds no items itself; its owner supplies them on demand.
constexpr std::array SelectControls{
    Edit(IDC_SELECT_FOLDER, ReadOnlyEdit | WS_DISABLED, -1, -1, 100, 11),
    ListView(IDC_SELECT_LIST, LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | WS_TABSTOP, 0, 11, 96,
             70),
};

struct TemplateEntry {
  UINT id;
  DialogTemplate dialog;
};

// The three font templates share one title. Which id is used depends on the device, as the
// comments in ResourceIds.h note.
constexpr std::array Templates{
    TemplateEntry{IDD_PLAYBACK_SETTINGS,
                  Dialog(u"Playback Settings", FullScreenDialog, 103, 70, PlaybackSettingsControls)},
    TemplateEntry{IDD_GOTO_PAGE, Dialog(u"Goto Page", FullScreenDialog, 85, 70, GotoPageControls)},
    TemplateEntry{IDD_GENERAL_SETTINGS,
                  Dialog(u"General Settings", FullScreenDialog, 117, 90, GeneralSettingsControls)},
    TemplateEntry{IDD_ENCODING, Dialog(u"Encoding", FullScreenDialog, 87, 90, EncodingControls)},
    TemplateEntry{IDD_PDF_PASSWORD, Dialog(u"PDF Password", FullScreenDialog, 87, 90, PdfPasswordControls)},
    TemplateEntry{IDD_FONT, Dialog(u"Select Font", FullScreenDialog, 103, 105, FontControls)},
    TemplateEntry{IDD_FONT_POCKETPC, Dialog(u"Select Font", FullScreenDialog, 138, 203, FontPocketPCControls)},
    TemplateEntry{IDD_FONT_HIGHDPI, Dialog(u"Select Font", FullScreenDialog, 114, 105, FontHighDpiControls)},
    TemplateEntry{IDD_ABOUT, Dialog(u"About", FullScreenDialog, 103, 105, AboutControls)},
    TemplateEntry{IDD_FIND, Dialog(u"Find Next", FramedDialog, 96, 62, FindControls)},
    TemplateEntry{IDD_SAVE_AS, Dialog(u"Save File As", FullScreenDialog | WS_VSCROLL, 103, 105, SaveAsControls)},
    TemplateEntry{IDD_SELECT, Dialog(u"Select", FullScreenDialog, 103, 105, SelectControls)},
};

}  // namespace

// A linear search that returns the first entry with a matching id. The pointer refers into a
// constant namespace-scope array, so it stays valid for the whole process. An unknown id gives
// null.
const DialogTemplate* FindDialogTemplate(UINT id) {
  for (const TemplateEntry& entry : Templates) {
    if (entry.id == id) return &entry.dialog;
  }
  return nullptr;
}
