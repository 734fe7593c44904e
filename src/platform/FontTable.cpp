/*
 * Builds and ends the font table over the device profile.
 */
#include "platform/FontTable.h"

// Keeps only a reference, so the profile must outlive the table.
FontTable::FontTable(const DeviceProfile& profile) : profile_(profile) {}

FontTable::~FontTable() = default;
