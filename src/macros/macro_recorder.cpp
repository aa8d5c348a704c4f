#include "macros/macro_recorder.h"

namespace halcyrix {

namespace {

constexpr int kVkEscape = 0x1B;

} // namespace

void MacroRecorder::Start(int rows, int insertPosition, bool delayFlag, bool escapeEnds)
{
    recording_ = true;
    escapeEnds_ = escapeEnds;
    rows_ = rows;
    limit_ = RowLimit(delayFlag);
    insertPosition_ = insertPosition;
    pressed_.clear();
}

void MacroRecorder::Stop()
{
    recording_ = false;
    insertPosition_ = -1;
}

bool MacroRecorder::EndsOn(int vk) const { return recording_ && escapeEnds_ && vk == kVkEscape; }

MacroRecorder::Step MacroRecorder::Take(KeyCode code, bool press)
{
    if (!recording_)
        return {};
    if (code == 0)
        return {press ? Outcome::Refused : Outcome::Ignored};
    // A release whose press the recording never saw (the key that began it,
    // or one the window manager took for itself) would be sent to the mouse
    // as a key going up that never went down.
    if (press)
        pressed_.insert(code);
    else if (pressed_.erase(code) == 0)
        return {};
    Step step{Outcome::Recorded};
    step.Inserted = insertPosition_ >= 0;
    step.Row = step.Inserted && insertPosition_ < rows_ ? insertPosition_ : rows_;
    if (step.Inserted)
        ++insertPosition_;
    ++rows_;
    step.Full = rows_ >= limit_;
    if (step.Full)
        Stop();
    return step;
}

} // namespace halcyrix
