#pragma once

namespace halcyrix {

// Drops the presses that a held key repeats: a key event counts only when
// it differs from the one before it, and a press and its release always
// differ.
class HeldKeyFilter {
public:
    // True for an event that is not a repeat of the one before it.
    bool Counts(int vk, int flags)
    {
        if (vk == lastVk_ && flags == lastFlags_)
            return false;
        lastVk_ = vk;
        lastFlags_ = flags;
        return true;
    }

    // As if no key had been seen: not the "no virtual key" 0 of an
    // unnumbered key, whose first press would otherwise pass for a repeat.
    void Forget()
    {
        lastVk_ = -1;
        lastFlags_ = 0;
    }

private:
    int lastVk_ = -1;
    int lastFlags_ = 0;
};

} // namespace halcyrix
