#pragma once

#include "platform/little_endian.h"
#include "platform/stored_file.h"
#include "profiles/button_slot.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halcyrix {

inline constexpr int kMaxMacros = 100;
inline constexpr std::size_t kMacroNameUnits = 15;

// The macro library file, byte for byte.
struct MacroLibraryImage {
    LeUint16 MacroCount;
    std::array<ButtonSlot, kMaxMacros> Entries;
    LeUint16 Checksum;
};

inline constexpr std::size_t kMacroLibrarySize = 8804;
static_assert(sizeof(MacroLibraryImage) == kMacroLibrarySize && alignof(MacroLibraryImage) == 1);
static_assert(offsetof(MacroLibraryImage, Entries) == 2);
static_assert(offsetof(MacroLibraryImage, Checksum) == 8802);

std::uint16_t MacroLibraryChecksum(const MacroLibraryImage& image);

// An image from file bytes: exactly 8804 bytes, at most 100 macros, matching
// checksum.
std::optional<MacroLibraryImage> ParseMacroLibraryImage(std::span<const std::uint8_t> bytes);

// Why bytes are no macro library (wrong size, too many macros, wrong
// checksum); empty when they are one.
std::string MacroLibraryProblem(std::span<const std::uint8_t> bytes);

// A slot holding an empty new macro: the macro function, no events, repeat
// count 1, delay flag 1, the first repeat mode.
ButtonSlot NewMacroSlot();

// The up to 100 named macros the user records, in library order. The list of
// names the macro manager shows is this order, entry i on row i.
class MacroLibrary {
public:
    static std::filesystem::path FilePath(const std::filesystem::path& profileFolder);

    // Reads config/macro.mlb; a missing or rejected file is replaced (the
    // rejected one moved aside) by an empty library on disk, one that cannot
    // be read is left alone. The outcome says which.
    StoredFileOutcome Load(const std::filesystem::path& profileFolder);
    // Writes the library to config/macro.mlb; false when that failed, or was
    // refused because the last Load left an unread file there.
    bool Save(const std::filesystem::path& profileFolder);
    // Whether the last Load could not read the file and left it alone: the
    // library then holds none of its macros and never writes over it.
    bool KeepsUnreadFile() const { return keepsUnreadFile_; }

    int Count() const { return image_.MacroCount.value(); }
    std::vector<std::u16string> Names() const;
    const ButtonSlot& MacroAt(int index) const { return image_.Entries.at(static_cast<std::size_t>(index)); }

    // Index of the new macro, or -1 when the library is full.
    int AddMacro(const ButtonSlot& slot);
    bool StoreMacro(int index, const ButtonSlot& slot);
    // Gives `slot` as much of `name` as fits in 15 units, whole characters
    // without control characters, and stores the whole slot; false when
    // nothing printable is left of the name.
    bool RenameMacro(int index, std::u16string_view name, ButtonSlot& slot);
    // Removes entry `index`; returns the row to select afterwards given the
    // row selected before (-1 = none). Out of range: nothing changes.
    int DeleteMacro(int index, int selectedRow);
    int FindMacroByName(std::u16string_view name) const;

    const MacroLibraryImage& Image() const { return image_; }

private:
    int SaveFile(const std::filesystem::path& profileFolder);

    MacroLibraryImage image_{};
    bool keepsUnreadFile_ = false;
};

} // namespace halcyrix
