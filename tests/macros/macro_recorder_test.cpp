/*
 * Checks the recording rules of MacroRecorder and the repeat filtering of HeldKeyFilter. A table
 * of cases sends each key press or release through Take, after an optional Start, and compares the
 * returned Steps. Each Step says whether the key was ignored, recorded at a row (appended or
 * inserted) or refused, and whether that row filled the recording. Separate tests cover when
 * EndsOn reports Esc, what Stop and a new Start clear, and how HeldKeyFilter passes only the first
 * press and the first release of a held key until Forget.
 */
#include "macros/held_key_filter.h"
#include "macros/macro_recorder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace halcyrix {

using Outcome = MacroRecorder::Outcome;
using Step = MacroRecorder::Step;

// Compares all four Step fields, so a vector comparison can tell an appended row from an inserted
// one and a row that filled the recording from one that did not. It is declared in the halcyrix
// namespace, so argument-dependent lookup finds it for Step.
bool operator==(const Step& a, const Step& b)
{
    return a.What == b.What && a.Row == b.Row && a.Inserted == b.Inserted && a.Full == b.Full;
}

// Gives gtest a readable form for a failing Step, such as "recorded row 5 inserted full".
void PrintTo(const Step& s, std::ostream* out)
{
    // Indexed by the integer value of What, so the order of these names has to follow the order of
    // the Outcome enumerators.
    static const char* const names[] = {"ignored", "recorded", "refused"};
    *out << names[static_cast<int>(s.What)] << " row " << s.Row << (s.Inserted ? " inserted" : "")
         << (s.Full ? " full" : "");
}

namespace {

// Key codes for the cases. A press of kUnnumbered (code 0) is refused by the recorder, as the
// table's cases expect.
constexpr KeyCode kA = 1, kB = 2, kC = 3, kF5 = 73, kSpace = 52, kUnnumbered = 0;

struct Key {
    KeyCode Code;
    bool Press;
};
Key Down(KeyCode code) { return {code, true}; }
Key Up(KeyCode code) { return {code, false}; }

// A value-initialised Step: row 0, not inserted, not full, and the Outcome with value 0, which
// PrintTo names "ignored". This is what Take is expected to return for a key it leaves out.
const Step kIgnored{};
const Step kRefused{Outcome::Refused};
// Builds a Recorded step. Inserted sets the flag that Take reports when the row goes in at the
// insert position instead of at the end.
Step Appended(int row, bool full = false) { return {Outcome::Recorded, row, false, full}; }
Step Inserted(int row, bool full = false) { return {Outcome::Recorded, row, true, full}; }

// One table row. Started false skips Start entirely. Rows is the row count already in the list,
// and InsertPosition -1 appends. DelayFlag lowers the row limit from 40 to 39 in the cases below.
struct RecordingCase {
    const char* Name;
    bool Started;
    int Rows;
    int InsertPosition;
    bool DelayFlag;
    std::vector<Key> Keys;
    std::vector<Step> Steps;  // one per key
};

void PrintTo(const RecordingCase& c, std::ostream* out) { *out << c.Name; }

class RecordingTable : public testing::TestWithParam<RecordingCase> {};

TEST_P(RecordingTable, EachKeyDoesWhatTheRuleSays)
{
    const RecordingCase& c = GetParam();
    MacroRecorder recorder;
    // The fourth Start argument is false here, so these recordings count as not begun from the
    // keyboard.
    if (c.Started)
        recorder.Start(c.Rows, c.InsertPosition, c.DelayFlag, false);
    std::vector<Step> steps;
    for (const Key& key : c.Keys)
        steps.push_back(recorder.Take(key.Code, key.Press));
    // Compares whole vectors, so one wrong Step prints every step of the case through PrintTo.
    EXPECT_EQ(steps, c.Steps);
}

// Worked numbers: with 38 rows the press is row 38 and the release row 39, the 40th, which comes
// back full; the next press is then ignored. With the delay flag the limit is one lower, so 37
// rows fill at row 38. With InsertPosition 3 and 5 rows, keys go in at 3, 4, 5 in turn. A refused
// key takes no row, so with 39 rows the following press is still row 39 and full.
INSTANTIATE_TEST_SUITE_P(
    Rules, RecordingTable,
    testing::Values(
        RecordingCase{"a press and its release are two rows at the end", true, 0, -1, false,
                      {Down(kA), Up(kA)}, {Appended(0), Appended(1)}},
        RecordingCase{"a release whose press the recording never saw is left out", true, 0, -1, false,
                      {Up(kSpace), Down(kA), Up(kA), Up(kB)}, {kIgnored, Appended(0), Appended(1), kIgnored}},
        RecordingCase{"a press counts for one release only", true, 0, -1, false,
                      {Down(kA), Up(kA), Up(kA), Down(kA), Up(kA)},
                      {Appended(0), Appended(1), kIgnored, Appended(2), Appended(3)}},
        RecordingCase{"keys overlap in the order they went", true, 0, -1, false,
                      {Down(kA), Down(kB), Up(kA), Up(kB)}, {Appended(0), Appended(1), Appended(2), Appended(3)}},
        RecordingCase{"a key without a number is refused on its press, its release ignored", true, 0, -1, false,
                      {Down(kUnnumbered), Up(kUnnumbered), Down(kA)}, {kRefused, kIgnored, Appended(0)}},
        RecordingCase{"after row 2 of 5 the rows go in from index 3 on", true, 5, 3, false,
                      {Down(kC), Up(kC), Down(kF5)}, {Inserted(3), Inserted(4), Inserted(5)}},
        RecordingCase{"before the first row", true, 2, 0, false, {Down(kC), Up(kC)}, {Inserted(0), Inserted(1)}},
        RecordingCase{"after the last row they are appended, each still shown", true, 5, 5, false,
                      {Down(kA), Up(kA)}, {Inserted(5), Inserted(6)}},
        RecordingCase{"the 40th row ends the recording; later keys go by", true, 38, -1, false,
                      {Down(kA), Up(kA), Down(kB)}, {Appended(38), Appended(39, true), kIgnored}},
        RecordingCase{"with the delay flag the 39th row ends it", true, 37, -1, true,
                      {Down(kA), Up(kA), Down(kB)}, {Appended(37), Appended(38, true), kIgnored}},
        RecordingCase{"an insert into a list one short of full ends it", true, 39, 0, false,
                      {Down(kA), Up(kA)}, {Inserted(0, true), kIgnored}},
        RecordingCase{"a refused key takes no row towards the limit", true, 39, -1, false,
                      {Down(kUnnumbered), Down(kA)}, {kRefused, Appended(39, true)}},
        RecordingCase{"without a recording every key is only observed", false, 0, -1, false,
                      {Down(kA), Up(kA), Down(kUnnumbered)}, {kIgnored, kIgnored, kIgnored}}));

// EndsOn is true only for kVkEscape, and only while a recording begun with the fourth Start
// argument true is running.
TEST(MacroRecorder, EscEndsOnlyARecordingBegunFromTheKeyboard)
{
    constexpr int kVkEscape = 0x1B, kVkA = 0x41;
    MacroRecorder recorder;
    EXPECT_FALSE(recorder.EndsOn(kVkEscape)) << "not recording";
    recorder.Start(0, -1, false, true);
    EXPECT_TRUE(recorder.EndsOn(kVkEscape));
    EXPECT_FALSE(recorder.EndsOn(kVkA));
    // A second Start without Stop replaces the keyboard mode of the first.
    recorder.Start(0, -1, false, false);
    EXPECT_FALSE(recorder.EndsOn(kVkEscape)) << "begun with the mouse, Esc is a key like any other";
}

TEST(MacroRecorder, ANewRecordingForgetsThePressesAndTheInsertPositionOfTheLast)
{
    MacroRecorder recorder;
    recorder.Start(3, 1, false, false);
    // After the key is inserted at 1, the insert position moves to 2, so the next key goes in
    // after the one just taken.
    EXPECT_EQ(recorder.Take(kA, true), Inserted(1));
    EXPECT_EQ(recorder.InsertPosition(), 2);
    recorder.Stop();
    EXPECT_FALSE(recorder.Recording());
    // Stop clears the insert position back to -1, the append value.
    EXPECT_EQ(recorder.InsertPosition(), -1);
    recorder.Start(0, -1, false, false);
    // kA's press from the earlier recording no longer counts, so its release is ignored like one
    // that was never seen.
    EXPECT_EQ(recorder.Take(kA, false), kIgnored) << "pressed in the recording before";
}

// kUp is the flag bit that marks a release. Three presses without a release are one held key, so
// only the first counts; of the two releases only the first counts. Forget clears what was held,
// so a lone release counts again afterwards. Code 0 is tracked like any other code.
TEST(HeldKeyFilter, AHeldKeyCountsOncePressedAndOnceReleased)
{
    constexpr int kVkA = 0x41, kUp = 0x80;
    HeldKeyFilter filter;
    std::vector<bool> counted;
    for (const int flags : {0, 0, 0, kUp, kUp})
        counted.push_back(filter.Counts(kVkA, flags));
    EXPECT_EQ(counted, (std::vector<bool>{true, false, false, true, false}));
    filter.Forget();
    EXPECT_TRUE(filter.Counts(kVkA, kUp)) << "the filter starts afresh";
    filter.Forget();
    EXPECT_TRUE(filter.Counts(0, 0)) << "the first press of a key without a virtual-key code";
}

} // namespace
} // namespace halcyrix
