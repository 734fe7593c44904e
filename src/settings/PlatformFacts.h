// The process-wide facts that choose between Smartphone and Pocket PC behaviour.
#pragma once

#include "platform/types.h"

extern bool IsPocketPC;
extern bool IsHighDpi;
extern DWORD OsMajorVersion;

// Sets the three facts; cheap, and gives the same answers each time.
void DetectPlatform();
// The platform type test alone: true when the device says "PocketPC".
bool IsPocketPCPlatform();
