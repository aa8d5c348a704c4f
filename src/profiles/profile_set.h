#pragma once

#include "profiles/profile_record.h"

namespace halcyrix {

// The five profiles and the index of the one shown and edited. Pages change
// the active record in place; only OK, Apply and a confirmed reset make it the
// current one (whose index lives in the settings).
struct ProfileSet {
    ProfileTable Table{};
    int ActiveProfile = 0;
    // Raised while the program rewrites profiles in bulk; CPI-level reports
    // from the mouse leave the profiles alone meanwhile.
    bool ProfileBusy = false;

    ProfileRecord& Active() { return Table[static_cast<std::size_t>(ActiveProfile)]; }
    const ProfileRecord& Active() const { return Table[static_cast<std::size_t>(ActiveProfile)]; }
};

} // namespace halcyrix
