// The document browser: the one entry through which the open command asks for a document.
#pragma once

#include "platform/commdlg.h"
#include "platform/types.h"

// Asks for a document: on a Pocket PC with the device's plain file dialog (GetOpenFileNameW), on
// a Smartphone with the built-in "Select" dialog (template 1900), since the device has no
// extended open dialog. TRUE with the full path of an existing document in request->lpstrFile;
// FALSE on Cancel or when the dialog cannot be shown.
BOOL ShowOpenDialog(OPENFILENAMEW* request);
