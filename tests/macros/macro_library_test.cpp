/*
 * Checks MacroLibrary, which keeps up to kMaxMacros (100) macro slots in one fixed-size file. Load
 * reports a StoredFileState. A bad file's bytes are kept under a .bad name and the library starts
 * empty. A file that could not be read is left alone, and Save then refuses to write over whatever
 * lies at that path. Names hold at most 15 UTF-16 units and only whole, printable characters.
 * ValidImage builds an image with a correct checksum, so a test can change exactly one thing.
 */
#include "macros/macro_library.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

namespace halcyrix {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

ButtonSlot Named(std::u16string_view name)
{
    // Starts from a fresh macro slot, so only the name differs from NewMacroSlot.
    ButtonSlot slot = NewMacroSlot();
    slot.Head.MacroName.setText(name, kMacroNameUnits);
    return slot;
}

std::vector<std::uint8_t> ValidImage(int count)
{
    MacroLibraryImage image{};
    // MacroCount is stored as given, even above kMaxMacros, while only the first kMaxMacros
    // entries are filled. Names cycle from m0 to m9.
    image.MacroCount = static_cast<std::uint16_t>(count);
    for (int i = 0; i < count && i < kMaxMacros; ++i)
        image.Entries[i] = Named(u"m" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    // The checksum is computed last, over the filled image, so only the fault a test adds makes
    // the file bad.
    image.Checksum = MacroLibraryChecksum(image);
    std::vector<std::uint8_t> bytes(kMacroLibrarySize);
    // The struct's bytes become the file's content, which requires the image type to span
    // kMacroLibrarySize bytes.
    std::memcpy(bytes.data(), &image, kMacroLibrarySize);
    return bytes;
}

class MacroFileTest : public testing::Test {
protected:
    std::filesystem::path File() const { return MacroLibrary::FilePath(dir.path()); }
    TempDir dir;
    MacroLibrary library;
};

TEST_F(MacroFileTest, MissingFileBecomesTheEmptyLibraryImage)
{
    EXPECT_EQ(library.Load(dir.path()).State, StoredFileState::Created);
    std::vector<std::uint8_t> expected(kMacroLibrarySize, 0);
    // The empty image is all zero except these two bytes. The checksum test flips a bit of byte
    // 8802 to make a file bad.
    expected[8802] = 0x51;
    expected[8803] = 0x38;
    EXPECT_EQ(ReadBytes(File()), expected);
    EXPECT_EQ(library.Count(), 0);
}

TEST_F(MacroFileTest, WrongSizeIsReplacedEvenWhenItsStartIsValid)
{
    // A file one byte short and one a byte long are both refused. The second is kept as .bad.1
    // because .bad already exists from the first round.
    for (const auto& [delta, keptAs] : {std::pair{-1, ".bad"}, std::pair{+1, ".bad.1"}}) {
        auto bytes = ValidImage(3);
        bytes.resize(bytes.size() + delta, 0);
        WriteBytes(File(), bytes);
        EXPECT_EQ(library.Load(dir.path()).State, StoredFileState::Replaced) << delta;
        EXPECT_EQ(library.Count(), 0);
        // The replaced file keeps its exact bytes under the new name.
        EXPECT_EQ(ReadBytes(std::filesystem::path(File()) += keptAs), bytes);
    }
}

TEST_F(MacroFileTest, AHundredMacrosLoadButAHundredAndOneDoNot)
{
    WriteBytes(File(), ValidImage(100));
    EXPECT_EQ(library.Load(dir.path()).State, StoredFileState::Loaded);
    EXPECT_EQ(library.Count(), 100);

    // The count of 101 comes with a valid checksum, so the count alone causes the refusal.
    WriteBytes(File(), ValidImage(101));
    EXPECT_EQ(library.Load(dir.path()).State, StoredFileState::Replaced);
    EXPECT_EQ(library.Count(), 0);
}

TEST_F(MacroFileTest, BadChecksumIsReplaced)
{
    auto bytes = ValidImage(2);
    bytes[8802] ^= 1;
    WriteBytes(File(), bytes);
    EXPECT_EQ(library.Load(dir.path()).State, StoredFileState::Replaced);
}

TEST_F(MacroFileTest, NamesAreCutAtFifteenUnitsOnLoad)
{
    MacroLibraryImage image{};
    image.MacroCount = 1;
    // Sixteen units with no terminating zero; the load keeps the first 15.
    for (std::size_t i = 0; i < 16; ++i)
        image.Entries[0].Head.MacroName.setUnit(i, u'x');
    image.Checksum = MacroLibraryChecksum(image);
    std::vector<std::uint8_t> bytes(kMacroLibrarySize);
    std::memcpy(bytes.data(), &image, kMacroLibrarySize);
    WriteBytes(File(), bytes);

    ASSERT_EQ(library.Load(dir.path()).State, StoredFileState::Loaded);
    EXPECT_EQ(library.Names()[0], std::u16string(15, u'x'));
}

TEST_F(MacroFileTest, HalfACharacterInANameIsDroppedOnLoadNotTakenForDamage)
{
    constexpr char16_t kHigh = 0xD83D, kLow = 0xDE00;
    // A high half with no low half after it, a pair that would straddle the 15-unit cut, or a lone
    // low half is dropped, while a complete pair is kept. None of these makes the file count as
    // damaged.
    const struct {
        const char* what;
        std::u16string units;  // unit i of the stored name, 16 at most
        std::u16string loaded;
    } cases[] = {
        {"an older writer's cut", std::u16string(u"abcdefghijklmn") + kHigh, u"abcdefghijklmn"},
        {"a pair cut by the 15-unit rule", std::u16string(u"abcdefghijklmn") + kHigh + kLow, u"abcdefghijklmn"},
        {"a low half alone", std::u16string(u"a") + kLow + u"b", u"ab"},
        {"a whole pair stays", std::u16string(u"ab") + kHigh + kLow, std::u16string(u"ab") + kHigh + kLow},
    };
    for (const auto& c : cases) {
        MacroLibraryImage image{};
        image.MacroCount = 1;
        image.Entries[0] = NewMacroSlot();
        for (std::size_t i = 0; i < c.units.size(); ++i)
            image.Entries[0].Head.MacroName.setUnit(i, c.units[i]);
        image.Checksum = MacroLibraryChecksum(image);
        std::vector<std::uint8_t> bytes(kMacroLibrarySize);
        std::memcpy(bytes.data(), &image, kMacroLibrarySize);
        WriteBytes(File(), bytes);

        ASSERT_EQ(library.Load(dir.path()).State, StoredFileState::Loaded) << c.what;
        EXPECT_EQ(library.Names()[0], c.loaded) << c.what;
        // The lookup matches the cleaned name.
        EXPECT_EQ(library.FindMacroByName(c.loaded), 0) << c.what;
    }
}

TEST_F(MacroFileTest, SaveAndLoadRoundTrip)
{
    // The library is loaded first, so it starts from the file it will save over.
    library.Load(dir.path());
    library.AddMacro(Named(u"Fire"));
    ASSERT_TRUE(library.Save(dir.path()));
    MacroLibrary reread;
    EXPECT_EQ(reread.Load(dir.path()).State, StoredFileState::Loaded);
    EXPECT_EQ(reread.Names(), std::vector<std::u16string>{u"Fire"});
}

TEST_F(MacroFileTest, AFileThatCouldNotBeReadIsNeverWrittenOver)
{
    // A FIFO cannot be read, by root neither; by the save a file stands there again.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    EXPECT_EQ(library.Load(dir.path()).State, StoredFileState::LeftAlone);
    EXPECT_TRUE(library.KeepsUnreadFile());
    // The FIFO is swapped for a valid file between the load and the save. Save must still refuse,
    // because the library never read what now lies there.
    std::filesystem::remove(File());
    const auto kept = ValidImage(2);
    WriteBytes(File(), kept);
    library.AddMacro(Named(u"new"));
    EXPECT_FALSE(library.Save(dir.path()));
    EXPECT_EQ(ReadBytes(File()), kept);

    // Read again, it is the library's own and saves as any.
    ASSERT_EQ(library.Load(dir.path()).State, StoredFileState::Loaded);
    EXPECT_FALSE(library.KeepsUnreadFile());
    library.AddMacro(Named(u"new"));
    EXPECT_TRUE(library.Save(dir.path()));
    // After the reload the library holds m0, m1 and new, so the saved file differs from the
    // two-macro image.
    EXPECT_NE(ReadBytes(File()), kept);
}

TEST(NewMacroSlot, IsTheMacroFunctionWithTheCreationSettings)
{
    const ButtonSlot slot = NewMacroSlot();
    EXPECT_EQ(slot.Template.FunctionClass, 7);
    EXPECT_EQ(slot.Template.FunctionId, 7);
    EXPECT_EQ(slot.Template.EventCount, 0);
    EXPECT_EQ(slot.Head.RepeatCount, 1);
    EXPECT_EQ(slot.Head.DelayFlag, 1);
    EXPECT_EQ(slot.Head.RepeatMode, (std::array<std::uint8_t, 3>{1, 0, 0}));
    EXPECT_TRUE(slot.Head.MacroName.text().empty());
}

TEST(MacroLibrary, AddMacroRefusesTheHundredAndFirst)
{
    MacroLibrary library;
    // AddMacro returns the new index, from 0 through 99.
    for (int i = 0; i < kMaxMacros; ++i)
        ASSERT_EQ(library.AddMacro(NewMacroSlot()), i);
    EXPECT_EQ(library.AddMacro(NewMacroSlot()), -1);
    EXPECT_EQ(library.Count(), kMaxMacros);
}

TEST(MacroLibrary, RenameStoresTheFirstFifteenUnitsAndTheWholeSlot)
{
    MacroLibrary library;
    library.AddMacro(NewMacroSlot());
    ButtonSlot slot = NewMacroSlot();
    slot.Template.EventCount = 2;
    // Twenty units are cut to the first fifteen. The whole slot is stored, including its
    // EventCount of 2, and the caller's slot receives the name too.
    ASSERT_TRUE(library.RenameMacro(0, u"ABCDEFGHIJKLMNOPQRST", slot));
    EXPECT_EQ(library.Names()[0], u"ABCDEFGHIJKLMNO");
    EXPECT_EQ(library.MacroAt(0).Template.EventCount, 2);
    // Unit 15 of the caller's slot stays zero even though twenty units were given.
    EXPECT_EQ(slot.Head.MacroName.unit(15), 0);

    ASSERT_TRUE(library.RenameMacro(0, u"ABCDEFGHIJKLMNO", slot));
    EXPECT_EQ(slot.Head.MacroName.unit(14), u'O');
    EXPECT_EQ(slot.Head.MacroName.unit(15), 0) << "terminating zero at offset 30";

    // An empty name, an index with no macro, and a negative index are each refused.
    EXPECT_FALSE(library.RenameMacro(0, u"", slot));
    EXPECT_FALSE(library.RenameMacro(1, u"x", slot));
    EXPECT_FALSE(library.StoreMacro(-1, slot));
}

TEST(MacroLibrary, RenameKeepsPrintableWholeCharactersOnly)
{
    // One character written as a surrogate pair, two units long.
    const std::u16string emoji{0xD83D, 0xDE00};
    // An emoji that would need units 14 and 15 is dropped whole, along with what follows it; at
    // units 13 and 14 it fits. Control characters and an embedded zero are removed, not turned
    // into spaces. A name made only of control characters is refused, and the old name stays.
    const struct {
        std::u16string name;
        bool renamed;
        std::u16string stored;
    } cases[] = {
        {u"abcdefghijklmn" + emoji + u"x", true, u"abcdefghijklmn"},
        {u"abcdefghijklm" + emoji, true, u"abcdefghijklm" + emoji},
        {u"two\nlines", true, u"twolines"},
        {std::u16string(u"shown\0hidden", 12), true, u"shownhidden"},
        {u"\t\r\n", false, u"old"},
    };
    for (const auto& c : cases) {
        MacroLibrary library;
        ButtonSlot slot = Named(u"old");
        library.AddMacro(slot);
        EXPECT_EQ(library.RenameMacro(0, c.name, slot), c.renamed);
        EXPECT_EQ(library.Names()[0], c.stored);
    }
}

TEST(MacroLibrary, FindMacroByNameIsCaseSensitiveAndFindsTheFirst)
{
    MacroLibrary library;
    library.AddMacro(Named(u"fire"));
    library.AddMacro(Named(u"Fire"));
    library.AddMacro(Named(u"Fire"));
    // Fire appears twice, and the lower index, 1, is returned.
    EXPECT_EQ(library.FindMacroByName(u"Fire"), 1);
    EXPECT_EQ(library.FindMacroByName(u"fire"), 0);
    EXPECT_EQ(library.FindMacroByName(u"FIRE"), -1);
}

TEST(MacroLibrary, DeleteMovesLaterEntriesDownAndPicksTheSelection)
{
    struct Case {
        int count, index, selected, expectedSelection;
    };
    const Case cases[] = {
        {3, 2, 2, 1},   // the selected last row: the new last row
        {1, 0, 0, -1},  // the only row: no selection
        {3, 0, 1, 1},   // the remembered row stays
        {3, 5, 1, 1},   // out of range: nothing changes
    };
    for (const Case& c : cases) {
        MacroLibrary library;
        for (int i = 0; i < c.count; ++i)
            library.AddMacro(Named(std::u16string(1, static_cast<char16_t>(u'a' + i))));
        EXPECT_EQ(library.DeleteMacro(c.index, c.selected), c.expectedSelection) << c.count << "/" << c.index;
        // An index past the end deletes nothing.
        const int expectedCount = c.index < c.count ? c.count - 1 : c.count;
        EXPECT_EQ(library.Count(), expectedCount);
    }

    MacroLibrary library;
    for (char16_t name : {u'a', u'b', u'c'})
        library.AddMacro(Named(std::u16string(1, name)));
    // -1 means no selection. The later entries move down one place and keep their order.
    library.DeleteMacro(0, -1);
    EXPECT_EQ(library.Names(), (std::vector<std::u16string>{u"b", u"c"}));
}

} // namespace
} // namespace halcyrix
