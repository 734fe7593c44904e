// The places a file can be saved to: main memory and the storage cards, each with a documents
// folder. Storage cards are the removable media mounted for the user.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct StorageCard {
  std::u16string name;  // the mount folder's name, as the user sees it
  std::u16string root;  // the mount folder's path
};

// The folders in $FOLIAN_MEDIA_DIR when it is set, else in /media/$USER and /run/media/$USER, in
// that order and each sorted by name.
std::vector<StorageCard> FindStorageCards();

// Called with the caller's context and the full path of one storage card.
using StorageCardProc = void (*)(void* context, LPCWSTR path);
// The storage cards that can be written: of the removable media (FindStorageCards), those whose
// name does not begin with a dot and that are neither mounted read-only nor without their owner's
// write permission. Calls `proc`, when given, for each in that order and returns their number.
int EnumStorageCards(StorageCardProc proc, void* context);

// The user's documents folder in main memory; empty when the device cannot tell it.
std::u16string MainDocumentsFolder();
// The documents folder on `card`: its root followed by the name of the main documents folder.
std::u16string CardDocumentsFolder(const StorageCard& card);

// The names of the folders directly in `folder`, sorted by name.
std::vector<std::u16string> SubfolderNames(const std::u16string& folder);
