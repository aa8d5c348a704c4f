#pragma once

#include "profiles/profile_record.h"

namespace halcyrix {

// Profile `index` (0..4) as it leaves the factory, checksum set.
ProfileRecord FactoryProfile(int index);

// Rebuilds profile `index` from the factory defaults; any negative index
// rebuilds all five, an index above 4 does nothing. Files are not written.
void ResetProfiles(ProfileTable& table, bool& profileBusy, int index);

} // namespace halcyrix
