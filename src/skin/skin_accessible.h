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

// Tells assistive technology that the controls `view` shows are going (their
// surface ends), so that it forgets them.
void AnnounceControlsGone(SkinImageView& view);

// Tells assistive technology that the keyboard's focus is now on `control`.
void AnnounceFocus(SkinImageView& view, const TSkinButton& control);

// Tells assistive technology which control of `view` has the keyboard (the
// first it can reach when none has), while the view has the focus: the view
// itself is only the panel the controls lie on. Soon: once the view's own
// focus event, which Qt sends after the focus-in, has gone out.
void AnnounceKeyFocus(SkinImageView& view);
void AnnounceKeyFocusSoon(SkinImageView& view);

// The role a control plays for assistive technology.
QAccessible::Role RoleOf(const TSkinButton& control);

} // namespace halcyrix
