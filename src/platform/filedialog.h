// The device's plain file dialogs (the Pocket PC's GetOpenFileNameW and GetSaveFileNameW): a
// full-screen list of one folder, sub-folders first ("../" leads up), then the files that match
// the request's selected filter. The action key or the left soft key enters a folder or takes a
// file; the save dialog has a name edit above the list, and its left soft key saves under the
// typed name. Back cancels.
//
// Request members read: hwndOwner, lpstrFilter with nFilterIndex, lpstrFile (a path or a name
// to start from) with nMaxFile, lpstrInitialDir (else the documents folder), lpstrTitle, Flags
// (OFN_OVERWRITEPROMPT, OFN_PATHMUSTEXIST) and lpstrDefExt. On success lpstrFile holds the full
// path, nFileOffset and nFileExtension point at its name and extension (the terminator when there
// is none), and the call returns TRUE; Cancel returns FALSE. A path longer than the buffer holds
// is refused with a message and the dialog stays.
#pragma once

#include <string>
#include <vector>

#include "platform/commdlg.h"

BOOL GetOpenFileNameW(OPENFILENAMEW* request);
BOOL GetSaveFileNameW(OPENFILENAMEW* request);

// One pair of a request's filter: its name and its patterns (separated by ';' in the request).
struct FileFilter {
  std::u16string name;
  std::vector<std::u16string> patterns;
};
// The pairs of lpstrFilter; a name without patterns ends the list.
std::vector<FileFilter> FileFiltersOf(LPCWSTR filter);
// Pair nFilterIndex counted from 1, the first when it is 0 or out of range; empty without pairs.
FileFilter SelectedFileFilter(const OPENFILENAMEW& request);
