// The help page and the browser: every dialog and the main window open the help page at a topic
// named after them; the About screen opens the maker's web site.
#pragma once

#include "platform/types.h"

// The help page's file name. It ships beside the viewer's executable or in the data folder.
inline constexpr const WCHAR* kHelpPageName = u"folian.htm";

// Opens the help page at the topic whose text is string `topicStringId` (the page's anchor). When
// the program that shows it cannot be started, a message box owned by `owner` says why; a missing
// page is the browser's to report.
void ShowHelp(HWND owner, UINT topicStringId);

// Starts the device's browser with `pathOrAddress` (a local path, perhaps followed by "#topic",
// or a web address); the result of ShellExecuteEx.
BOOL OpenInBrowser(LPCWSTR pathOrAddress);
