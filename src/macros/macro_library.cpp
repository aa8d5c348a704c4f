/*
 * Reads, checks, edits and writes the macro library file, a fixed-size image holding a macro
 * count, macro slots and a checksum. MacroLibraryProblem checks raw bytes by size, count and
 * checksum, and ParseMacroLibraryImage copies them only when that check passes. MacroLibrary keeps
 * the image in memory: Load fills it, and the add, store, rename and delete calls edit the entries
 * below Count(). Save recomputes the checksum and writes the whole image, but it refuses after a
 * Load that left an unread file in place.
 */
#include "macros/macro_library.h"

#include "platform/file_io.h"
#include "platform/name_text.h"
#include "profiles/assignment_templates.h"
#include "profiles/profile_record.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

namespace halcyrix {

namespace {

// BytesOf and the memcpy calls treat the image as raw bytes, which this requires.
static_assert(std::is_trivially_copyable_v<MacroLibraryImage>);

std::span<const std::uint8_t, kMacroLibrarySize> BytesOf(const MacroLibraryImage& image)
{
    return std::span<const std::uint8_t, kMacroLibrarySize>(reinterpret_cast<const std::uint8_t*>(&image),
                                                            kMacroLibrarySize);
}

std::u16string NameOf(const ButtonSlot& slot) { return slot.Head.MacroName.text(); }

} // namespace

std::uint16_t MacroLibraryChecksum(const MacroLibraryImage& image)
{
    // Sums only the bytes before the Checksum field, so storing the result does not change the
    // sum.
    return AdditiveChecksum(BytesOf(image).first<offsetof(MacroLibraryImage, Checksum)>());
}

std::string MacroLibraryProblem(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != kMacroLibrarySize)
        return WrongSize(bytes.size(), kMacroLibrarySize);
    MacroLibraryImage image;
    std::memcpy(&image, bytes.data(), kMacroLibrarySize);
    // The count is checked before the checksum, so an overlong count is reported even when the sum
    // matches.
    if (image.MacroCount.value() > kMaxMacros)
        return "holds " + std::to_string(image.MacroCount.value()) + " macros, more than " + std::to_string(kMaxMacros);
    if (MacroLibraryChecksum(image) != image.Checksum.value())
        return "has a wrong checksum";
    return {};
}

std::optional<MacroLibraryImage> ParseMacroLibraryImage(std::span<const std::uint8_t> bytes)
{
    // Runs the same checks again, and any reported problem means no image is returned.
    if (!MacroLibraryProblem(bytes).empty())
        return std::nullopt;
    MacroLibraryImage image;
    std::memcpy(&image, bytes.data(), kMacroLibrarySize);
    return image;
}

ButtonSlot NewMacroSlot()
{
    // Every field not set below starts zeroed, including the name and the event list.
    ButtonSlot slot{};
    slot.Template = TemplateOf(kTemplateMacro);
    slot.Head.RepeatCount = 1;
    slot.Head.DelayFlag = 1;
    slot.Head.RepeatMode = {1, 0, 0};
    return slot;
}

std::filesystem::path MacroLibrary::FilePath(const std::filesystem::path& profileFolder)
{
    return profileFolder / "macro.mlb";
}

StoredFileOutcome MacroLibrary::Load(const std::filesystem::path& profileFolder)
{
    // Each load decides afresh whether the file on disk must be kept. The handlers call SaveFile,
    // not Save, so this flag does not affect them.
    keepsUnreadFile_ = false;
    const StoredFileHandlers handlers{
        [this](std::span<const std::uint8_t> bytes) {
            std::string problem = MacroLibraryProblem(bytes);
            // The dereference cannot fail here, because the same bytes just passed the same
            // checks.
            if (problem.empty())
                image_ = *ParseMacroLibraryImage(bytes);
            return problem;
        },
        [this] { image_ = {}; },
        [this, &profileFolder] { return SaveFile(profileFolder); },
    };
    StoredFileOutcome outcome = LoadStoredFile(FilePath(profileFolder), kMacroLibrarySize, handlers);
    // LeftAlone marks a file that was not read, and Save must not overwrite it.
    keepsUnreadFile_ = outcome.State == StoredFileState::LeftAlone;
    // Names never run past 15 units, whatever the file holds, and half a
    // character (from a writer that cut a pair) is dropped, not shown.
    for (int i = 0; i < Count(); ++i) {
        Utf16Field<16>& name = image_.Entries[static_cast<std::size_t>(i)].Head.MacroName;
        // Writing 0 at kMacroNameUnits ends every name there, even if the field in the file had no
        // terminator.
        name.setUnit(kMacroNameUnits, 0);
        name.dropLoneSurrogates();
    }
    return outcome;
}

bool MacroLibrary::Save(const std::filesystem::path& profileFolder)
{
    // What is in memory stands for a file nobody could read: writing it
    // would destroy the macros that file may still hold.
    return !keepsUnreadFile_ && SaveFile(profileFolder) == 0;
}

int MacroLibrary::SaveFile(const std::filesystem::path& profileFolder)
{
    // A folder error code is returned unchanged, and nothing is written.
    if (const int error = CreateFolder(profileFolder); error != 0)
        return error;
    // The checksum is refreshed just before writing, so edits need not keep it current.
    image_.Checksum = MacroLibraryChecksum(image_);
    return WriteFile(FilePath(profileFolder), BytesOf(image_));
}

std::vector<std::u16string> MacroLibrary::Names() const
{
    std::vector<std::u16string> names;
    for (int i = 0; i < Count(); ++i)
        names.push_back(NameOf(MacroAt(i)));
    return names;
}

int MacroLibrary::AddMacro(const ButtonSlot& slot)
{
    const int index = Count();
    if (index >= kMaxMacros)
        return -1;
    // StoreMacro rejects indexes at or above Count(), so the count grows before the store and is
    // put back if the store fails.
    image_.MacroCount = static_cast<std::uint16_t>(index + 1);
    if (!StoreMacro(index, slot)) {
        image_.MacroCount = static_cast<std::uint16_t>(index);
        return -1;
    }
    return index;
}

bool MacroLibrary::StoreMacro(int index, const ButtonSlot& slot)
{
    if (index < 0 || index >= Count())
        return false;
    image_.Entries[static_cast<std::size_t>(index)] = slot;
    return true;
}

bool MacroLibrary::RenameMacro(int index, std::u16string_view name, ButtonSlot& slot)
{
    // An empty name, or one with nothing left after PrintableName, returns false before the slot
    // or the library is touched.
    if (index < 0 || index >= Count() || name.empty())
        return false;
    const std::u16string printable = PrintableName(name);
    if (printable.empty())
        return false;
    // The caller's slot is changed too and then stored whole, so the library entry takes every
    // field of that slot, not just the name.
    slot.Head.MacroName.setText(printable, kMacroNameUnits);
    return StoreMacro(index, slot);
}

int MacroLibrary::DeleteMacro(int index, int selectedRow)
{
    const int count = Count();
    if (index < 0 || index >= count)
        return selectedRow;
    auto& entries = image_.Entries;
    // Shifts the later entries down by one; the old last entry still sits in the array just past
    // the new count.
    std::copy(entries.begin() + index + 1, entries.begin() + count, entries.begin() + index);
    image_.MacroCount = static_cast<std::uint16_t>(count - 1);

    const int rows = count - 1;
    if (rows == 0)
        return -1;
    // Keeps the selection on the same row number, clamped to the new last row. With 3 macros and
    // row 2 selected, any delete gives 1, and when no macros are left the result is -1.
    return selectedRow >= rows ? rows - 1 : selectedRow;
}

int MacroLibrary::FindMacroByName(std::u16string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        // Names must match exactly in UTF-16, and the first of several equal names wins.
        if (NameOf(MacroAt(i)) == name)
            return i;
    }
    return -1;
}

} // namespace halcyrix
