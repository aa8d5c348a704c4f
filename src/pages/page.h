#pragma once

namespace halcyrix {

class TSkin;
struct TSkinButton;

// One of the window's pages as the frame sees it: the skin file of its
// surface and what the page does with that surface. The frame reads the
// surface the first time the page is shown or asked for, and passes a page
// by while its surface is not built.
class Page {
public:
    virtual ~Page() = default;

    virtual const char* SkinFile() const = 0;
    // Gives a surface just read from the skin its kinds of controls.
    virtual void Build(TSkin& surface) = 0;
    // Texts kept beside the surface (a menu), set whether it is built or not.
    virtual void ApplyOwnCaptions() {}
    // The texts of the interface language into the built surface.
    virtual void ApplyCaptions(TSkin& surface) = 0;
    // The controls from the shown profile; a page that shares a value with
    // another keeps that page's controls of it in step too.
    virtual void Refresh() = 0;
    // A click on one of its own controls, the common ones already handled.
    virtual void Control(TSkin& surface, TSkinButton& control) = 0;
};

} // namespace halcyrix
