/*
 * Sets up, captions and dispatches the controls that every surface shares: the five profile
 * buttons with their name fields, OK, Apply and Cancel, and the four profile actions.
 * SetupCommonControls prepares a surface and takes one toggle group number from the caller's
 * counter. ApplyCommonCaptions writes their texts in the interface language. HandleCommonControl
 * matches a clicked control by name and passes it on to the frame's selection, its requests or
 * RunProfileAction.
 */
#include "pages/common_controls.h"

#include "pages/home_page.h"
#include "pages/page_frame.h"
#include "profiles/profile_record.h"
#include "skin/skin.h"
#include "texts/interface_language.h"

#include <utility>
#include <vector>

namespace halcyrix {

namespace {

// Position in this list is the profile number, so "Profile1" is profile 0 for both IndexOfName and
// ProfileControlName.
const std::vector<std::string_view> kProfileControlNames{"Profile1", "Profile2", "Profile3", "Profile4", "Profile5"};
const std::vector<std::string_view> kProfileNameControlNames{"Profile 1 name", "Profile 2 name", "Profile 3 name",
                                                              "Profile 4 name", "Profile 5 name"};
const std::vector<std::string_view> kCommonControlNames{"BUTTON_OK", "BUTTON_APPLY", "BUTTON_CANCEL", "Load",
                                                         "Save",      "Reset",        "Reset All"};
// The enum must keep the order of kCommonControlNames, since HandleCommonControl switches on the
// IndexOfName position; for example "Load" at position 3 is kLoad.
enum CommonControl { kOk, kApply, kCancel, kLoad, kSave, kReset, kResetAll };

constexpr int kCaptionProfile = 80;

} // namespace

// The profile must be 0..4, because the vector is indexed without a range check.
std::string_view ProfileControlName(int profile) { return kProfileControlNames[static_cast<std::size_t>(profile)]; }

void SetupCommonControls(TSkin& surface, int& group)
{
    surface.SetEnabledList(kProfileNameControlNames, false);
    // The profile buttons share one toggle group, and the post-increment passes the next free
    // number back to the caller for its own groups.
    surface.MakeToggleList(kProfileControlNames, group++);
    for (const std::string_view name : {"BUTTON_OK", "BUTTON_CANCEL", "BUTTON_APPLY", "Save", "Load", "Reset",
                                        "Reset All", "Profile1", "Profile2", "Profile3", "Profile4", "Profile5"})
        surface.SetLabel(name, {}, 0, 8, kWhite, false, false, {});
}

void ApplyCommonCaptions(TSkin& surface, const InterfaceLanguage& language)
{
    const std::pair<std::string_view, int> common[] = {{"BUTTON_OK", 85}, {"BUTTON_CANCEL", 86}, {"BUTTON_APPLY", 87},
                                                       {"Save", 81},      {"Load", 82},          {"Reset", 83},
                                                       {"Reset All", 84}};
    for (const auto& [name, caption] : common)
        surface.SetCaption(name, language.Text(caption));
    // Each profile button shows text 80, a space, then its one-based number, so profile 0 gets "…
    // 1".
    for (int i = 0; i < kProfileCount; ++i)
        surface.SetCaption(ProfileControlName(i),
                           language.Text(kCaptionProfile) + QLatin1Char(' ') + QString::number(i + 1));
}

bool HandleCommonControl(PageFrame& pages, const TSkinButton& control)
{
    // Profile buttons are tested first, and a negative index means the name is not among them.
    if (const int profile = IndexOfName(control.Name, kProfileControlNames); profile >= 0) {
        pages.SelectProfile(profile);
        return true;
    }
    switch (IndexOfName(control.Name, kCommonControlNames)) {
    case kOk:
        pages.Requests().ApplyProfile(true);
        return true;
    case kApply:
        pages.Requests().ApplyProfile(false);
        // Returns false after writing, so the caller's own handling of the click still runs.
        return false;
    case kCancel:
        pages.Requests().CloseMainWindow();
        return true;
    case kLoad:
        RunProfileAction(pages, ProfileAction::Load);
        return true;
    case kSave:
        RunProfileAction(pages, ProfileAction::Save);
        return true;
    case kReset:
        RunProfileAction(pages, ProfileAction::Reset);
        return true;
    case kResetAll:
        RunProfileAction(pages, ProfileAction::ResetAll);
        return true;
    default:
        // Names in neither table give a negative index and land here.
        return false;
    }
}

} // namespace halcyrix
