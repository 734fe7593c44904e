// Registers the dialog class and the control classes with a new device core.
#pragma once

class DeviceCore;

void RegisterSystemClasses(DeviceCore& core);
