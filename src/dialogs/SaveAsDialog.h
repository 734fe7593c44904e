// The "Save File As" dialog (template 1800) and its properties mode. In save mode the user
// composes a path from a location (main memory or a storage card), a folder below that location's
// documents folder, a name and a type; in properties mode the same dialog shows a file's size,
// times and attributes and lets the user change four attributes.
#pragma once

#include <string_view>

#include "platform/commdlg.h"
#include "platform/dialog.h"

// TRUE when the user chose Save (or Done): lpstrFile then holds the composed path and
// nFilterIndex the chosen type. On a Pocket PC the device's own save dialog runs instead. The
// request's hInstance must hold the template and the soft-key bar (null: the viewer's own).
BOOL ShowSaveDialog(OPENFILENAMEW* request);
// Sets OFN_PROPERTIESMODE in the request's flags and runs ShowSaveDialog. `encoding`, when not
// empty, names the encoding the file is read in (the open plain text's), shown under its times.
BOOL ShowPropertiesDialog(OPENFILENAMEW* request, std::u16string_view encoding = {});
// The dialog procedure; the WM_INITDIALOG parameter is the OPENFILENAMEW.
INT_PTR SaveAsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
