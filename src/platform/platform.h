// What the device offers the viewer: the platform calls, their records and constants.
#pragma once

#include "platform/codepage.h"
#include "platform/colors.h"
#include "platform/device.h"
#include "platform/file.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/thread.h"
#include "platform/types.h"
#include "platform/window.h"
