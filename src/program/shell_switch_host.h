#pragma once

#include "focus/profile_follower.h"
#include "shell/shell.h"

namespace halcyrix {

// The follower's switches go through the shell, as the window's Apply does.
class ShellSwitchHost final : public ProfileSwitchHost {
public:
    explicit ShellSwitchHost(AppShell& shell) : shell_(shell) {}

    bool MaySwitchProfile() const override { return shell_.MaySwitchProfile(); }
    void ReloadProfiles() override { shell_.ReloadProfiles(); }
    void SwitchProfile(int profile, std::function<void(const ApplyOutcome&)> done) override
    {
        shell_.SwitchProfile(profile, std::move(done));
    }

private:
    AppShell& shell_;
};

} // namespace halcyrix
