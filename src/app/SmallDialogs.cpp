// The small dialogs of the main window: Goto Page, General Settings, Encoding and PDF Password.
// They share their set-up (full screen, "Done"/"Cancel", Back taken over, bold labels), their
// help topics and their Cancel; each has its own start and Done.
#include <algorithm>
#include <string>

#include "app/FolianApp.h"
#include "app/MainWindow.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/Help.h"
#include "document/FormatTxt.h"
#include "document/TextEncoding.h"
#include "platform/Scoped.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/resource.h"
#include "platform/system.h"
#include "resources/CommandIds.h"
#include "resources/ResourceIds.h"
#include "settings/CacheFolderSetting.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD DialogFlags = 13;

// The bold label font of the dialog that runs; no two run at the same time. Empty
// whenever none runs: the device is gone by the time a global is destroyed.
ScopedFont DialogFont;

// The leading decimal digits of a control's text (at most 19 characters); 0 without any.
long ReadNumber(HWND dialog, int id) {
  WCHAR text[20] = {};
  GetDlgItemTextW(dialog, id, text, 20);
  long value = 0;
  for (const WCHAR* c = text; *c >= u'0' && *c <= u'9' && value < 1000000000L; ++c) value = value * 10 + (*c - u'0');
  return value;
}

// The narrow text of an edit field, at most 99 characters.
CMyString ReadText(HWND dialog, int id) {
  WCHAR text[100] = {};
  GetDlgItemTextW(dialog, id, text, 100);
  return CMyString(text);
}

void ShowError(HWND dialog, const WCHAR* text, const WCHAR* caption) {
  MessageBoxW(dialog, text, caption, MB_ICONERROR);
}

// The screens the dialog offers: all of them once pagination is complete, else those mapped so
// far, which are the ones Done accepts while the count runs.
int KnownScreens(CFormat_General& document, bool& counting) {
  const int status = document.paginationStatus.load();
  counting = status == kPaginationInProgress;
  return status == kPaginationComplete ? document.pageCount.load() : std::max(document.EntryCount() - 1, 0);
}

void InitGotoPage(HWND dialog) {
  SetDlgItemTextW(dialog, IDC_PAGE_NUMBER, u"1");
  bool counting = false;
  const int pages = FolianApp->Document != nullptr ? KnownScreens(*FolianApp->Document, counting) : 0;
  std::u16string range = u"[1..";
  for (char c : std::to_string(pages)) range += static_cast<char16_t>(c);
  range += counting ? u"] (counting)" : u"]";
  SetDlgItemTextW(dialog, IDC_PAGE_RANGE, range.c_str());
  SendDlgItemMessageW(dialog, IDC_PAGE_SPIN, UDM_SETRANGE, 0, MAKELPARAM(1, static_cast<WORD>(pages)));
}

void DoneGotoPage(HWND dialog) {
  const long value = ReadNumber(dialog, IDC_PAGE_NUMBER);
  if (value < 1) {
    ShowError(dialog, u"Incorrect value", u"Error");
    return;
  }
  if (FolianApp->GotoScreen(static_cast<int>(value)) == -2) {
    ShowError(dialog, u"Value is too much.", u"Error");
    return;
  }
  DialogFont.Reset();
  EndDialog(dialog, 0);
}

void InitGeneralSettings(HWND dialog) {
  const CFormat_General* document = FolianApp->Document.get();
  if (document != nullptr && document->ignoreLineBreaks != 0)
    CheckDlgButton(dialog, IDC_IGNORE_LINE_BREAKS, BST_CHECKED);
  if (LoadCacheInUserFolder()) CheckDlgButton(dialog, IDC_CACHE_IN_USER_FOLDER, BST_CHECKED);
}

void DoneGeneralSettings(HWND dialog) {
  const bool checked = SendDlgItemMessageW(dialog, IDC_IGNORE_LINE_BREAKS, BM_GETCHECK, 0, 0) == BST_CHECKED;
  FolianApp->ChangeIgnoreLineBreaks(checked);
  FolianApp->ChangeCacheInUserFolder(SendDlgItemMessageW(dialog, IDC_CACHE_IN_USER_FOLDER, BM_GETCHECK, 0, 0) ==
                                     BST_CHECKED);
  DialogFont.Reset();
  EndDialog(dialog, 0);
}

const CFormat_TXT* OpenText() { return dynamic_cast<const CFormat_TXT*>(FolianApp->Document.get()); }

// The code page a label names, short enough for the one-line field: what its parentheses hold
// ("Windows-1251" of "Cyrillic (Windows-1251)"), or what comes before them for Unicode ("UTF-8").
std::u16string CodePageOf(const std::u16string& label) {
  const std::size_t open = label.rfind(u" (");
  if (open == std::u16string::npos || label.back() != u')') return label;
  const std::u16string inside = label.substr(open + 2, label.size() - open - 3);
  return inside == u"Unicode" ? label.substr(0, open) : inside;
}

// "Auto" first, naming the code page detected (the "In use" line names it whole), then the
// encodings in their order; the reader's choice selected.
void InitEncoding(HWND dialog) {
  const CFormat_TXT* text = OpenText();
  if (text == nullptr) return;
  const std::u16string automatic = u"Auto: " + CodePageOf(EncodingLabel(text->DetectedEncoding()));
  SendDlgItemMessageW(dialog, IDC_ENCODING, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(automatic.c_str()));
  int selected = 0;
  int index = 1;
  for (const EncodingEntry& entry : CommonEncodings()) {
    const std::u16string label(entry.label);
    SendDlgItemMessageW(dialog, IDC_ENCODING, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    if (entry.name == text->EncodingChoice()) selected = index;
    ++index;
  }
  SendDlgItemMessageW(dialog, IDC_ENCODING, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  SetDlgItemTextW(dialog, IDC_ENCODING_IN_USE, EncodingLabel(text->Encoding()).c_str());
}

void DoneEncoding(HWND dialog) {
  const auto selected = SendDlgItemMessageW(dialog, IDC_ENCODING, LB_GETCURSEL, 0, 0);
  const auto encodings = CommonEncodings();
  std::string choice;
  if (selected > 0 && static_cast<std::size_t>(selected) <= encodings.size()) {
    choice = encodings[static_cast<std::size_t>(selected) - 1].name;
  }
  FolianApp->ChangeEncoding(choice);
  DialogFont.Reset();
  EndDialog(dialog, 0);
}

void DonePdfPassword(HWND dialog) {
  const CMyString user = ReadText(dialog, IDC_PDF_USER);
  const CMyString password = ReadText(dialog, IDC_PDF_PASSWORD);
  // The first field is the owner password and the second the user password, but the labels let a
  // reader type either in either: each text is tried in both roles before the open is refused.
  int result = FolianApp->OpenPdf(CMyString(), user, password);
  if (result == kDocumentEncrypted) result = FolianApp->OpenPdf(CMyString(), password, user);
  if (result == kDocumentEncrypted) {
    ShowError(dialog, u"Incorrect login or passowrd", u"Internal error");
    // A masked wrong text would take the next typing behind it unseen: start afresh.
    SetDlgItemTextW(dialog, IDC_PDF_USER, u"");
    SetDlgItemTextW(dialog, IDC_PDF_PASSWORD, u"");
    SetFocus(GetDlgItem(dialog, IDC_PDF_USER));
    return;
  }
  DialogFont.Reset();
  EndDialog(dialog, 0);
}

// The handling the three dialogs share; `init` and `done` are the dialog's own.
INT_PTR CommonDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT helpTopic, void (*init)(HWND),
                      void (*done)(HWND)) {
  switch (message) {
    case WM_INITDIALOG:
      if (!InitSoftKeyDialog(dialog, FolianApp->Instance, IDR_DIALOG_BAR, DialogFlags, TRUE)) {
        EndDialog(dialog, -1);
        return TRUE;
      }
      DialogFont.Reset(CreateBoldUiFont());
      StretchDialogControls(dialog, DialogFont.Get());
      if (init != nullptr) init(dialog);
      return TRUE;
    case WM_SIZE:
      StretchDialogControls(dialog, DialogFont.Get());
      return TRUE;
    case WM_HELP:
      ShowHelp(dialog, helpTopic);
      return TRUE;
    case WM_HOTKEY:
      return PassBackToFocus(message, wParam, lParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDM_DONE:
          done(dialog);
          return TRUE;
        case IDCANCEL:  // Back, from any control but an edit that holds text
        case IDM_DIALOG_CANCEL:
          DialogFont.Reset();
          EndDialog(dialog, 1);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

void RunDialog(UINT templateId, DLGPROC procedure) {
  DialogBoxParamW(FolianApp->Instance, MAKEINTRESOURCEW(templateId), FolianApp->MainWindow, procedure, 0);
  // However the dialog ended, its font goes with it.
  DialogFont.Reset();
}

}  // namespace

INT_PTR GotoPageDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CommonDlgProc(dialog, message, wParam, lParam, IDS_HELP_GOTO, InitGotoPage, DoneGotoPage);
}

INT_PTR GeneralSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CommonDlgProc(dialog, message, wParam, lParam, IDS_HELP_SETTINGS, InitGeneralSettings, DoneGeneralSettings);
}

INT_PTR EncodingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CommonDlgProc(dialog, message, wParam, lParam, IDS_HELP_SETTINGS, InitEncoding, DoneEncoding);
}

INT_PTR PdfPasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CommonDlgProc(dialog, message, wParam, lParam, IDS_HELP_LOGIN, nullptr, DonePdfPassword);
}

void RunGotoPageDialog() { RunDialog(IDD_GOTO_PAGE, GotoPageDlgProc); }
void RunGeneralSettingsDialog() { RunDialog(IDD_GENERAL_SETTINGS, GeneralSettingsDlgProc); }
void RunEncodingDialog() { RunDialog(IDD_ENCODING, EncodingDlgProc); }
void RunPdfPasswordDialog() { RunDialog(IDD_PDF_PASSWORD, PdfPasswordDlgProc); }
