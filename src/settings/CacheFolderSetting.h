// The reader's choice of where pagination cache files are kept: beside the documents, or in the
// user's cache folder. The "CacheInUserFolder" value (REG_DWORD, 1 or 0) of the Options key.
#pragma once

// True when cache files go to the user's cache folder; false when the value is absent.
bool LoadCacheInUserFolder();
// Stores the choice; false when the key can be neither opened nor created, or the value not set.
bool SaveCacheInUserFolder(bool inUserFolder);
