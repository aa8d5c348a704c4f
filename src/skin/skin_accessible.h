#pragma once

#include <QAccessible>

namespace halcyrix {

class SkinImageView;
struct TSkinButton;

// Lets assistive technology see a skinned surface's visible controls as the
// children of the view that shows it. Installed once; later calls do nothing.
void InstallSkinAccessibility();

// Tells assistive technology that a control's name, state or value may have
// changed; nothing when no one listens.
void AnnounceControl(SkinImageView& view, const TSkinButton& control);

// Tells assistive technology that the keyboard's focus is now on `control`.
void AnnounceFocus(SkinImageView& view, const TSkinButton& control);

// The role a control plays for assistive technology.
QAccessible::Role RoleOf(const TSkinButton& control);

} // namespace halcyrix
