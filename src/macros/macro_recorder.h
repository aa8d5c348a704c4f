#pragma once

#include "macros/key_table.h"

#include <set>

namespace halcyrix {

// What the keys seen while a macro is recorded do to its event list. Each
// press and release becomes a row, at the end or from an insert position on;
// a release whose press the recording never saw is left out, a key without a
// KeyCode is refused, and the recording ends by itself when the list is
// full. It knows the list only by its number of rows: the rows are its
// caller's.
class MacroRecorder {
public:
    // The rows a recording fills at most: one fewer when the macro records delays.
    static constexpr int RowLimit(bool delayFlag) { return delayFlag ? 39 : 40; }

    // A recording into a list of `rows` rows; new rows are appended when
    // `insertPosition` is -1, otherwise they go in from there on. Esc ends a
    // recording begun from the keyboard, and is a key like any other in one
    // begun with the mouse.
    void Start(int rows, int insertPosition, bool delayFlag, bool escapeEnds);
    void Stop();
    bool Recording() const { return recording_; }
    int InsertPosition() const { return insertPosition_; }
    // Whether the key of virtual-key code `vk` ends the recording instead of going into it.
    bool EndsOn(int vk) const;

    enum class Outcome { Ignored, Recorded, Refused };
    struct Step {
        Outcome What = Outcome::Ignored;
        int Row = -1;           // where the recorded row goes
        bool Inserted = false;  // from an insert position: the row is the one to show
        bool Full = false;      // the list is full: the recording has ended
    };
    // A key the capture saw, repeats already dropped: `code` 0 for a key the
    // macro file has no number for.
    Step Take(KeyCode code, bool press);

private:
    bool recording_ = false;
    bool escapeEnds_ = false;
    int rows_ = 0;
    int limit_ = RowLimit(false);
    int insertPosition_ = -1;
    std::set<KeyCode> pressed_;  // keys pressed in this recording: only their releases count
};

} // namespace halcyrix
