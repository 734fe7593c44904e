// The document browser: the one entry through which the open command asks for a document, and
// the storage cards that the browser's "Storage Card" location goes to.
#pragma once

#include "platform/commdlg.h"
#include "platform/types.h"

// Asks for a document: on a Pocket PC with the device's plain file dialog (GetOpenFileNameW), on
// a Smartphone with the built-in "Select" dialog (template 1900), since the device has no
// extended open dialog. TRUE with the full path of an existing document in request->lpstrFile;
// FALSE on Cancel or when the dialog cannot be shown.
BOOL ShowOpenDialog(OPENFILENAMEW* request);

// Called with the caller's context and the full path of one storage card.
using StorageCardProc = void (*)(void* context, LPCWSTR path);
// The storage cards that can be written: of the removable media (FindStorageCards), those whose
// name does not begin with a dot and that are neither mounted read-only nor without their owner's
// write permission. Calls `proc`, when given, for each in that order and returns their number.
int EnumStorageCards(StorageCardProc proc, void* context);
