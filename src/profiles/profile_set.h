#pragma once

#include "profiles/profile_record.h"

#include <array>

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
    // Profiles whose file was there but could not be read at the last load
    // (or was damaged and could not be replaced): their files hold what the
    // user may still want, so no save writes over them until a load reads
    // them again.
    std::array<bool, kProfileCount> Unread{};

    ProfileRecord& Active() { return Table[static_cast<std::size_t>(ActiveProfile)]; }
    const ProfileRecord& Active() const { return Table[static_cast<std::size_t>(ActiveProfile)]; }
};

} // namespace halcyrix
