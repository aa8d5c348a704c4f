#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace halcyrix {

// An INI file with the semantics the settings rely on: case-insensitive
// section and key names, values trimmed (and one pair of surrounding quotes
// removed), and a written key keeping the rest of the file as it was. Every
// write goes to disk at once, atomically.
class IniFile {
public:
    // Loads the file; a missing or unreadable file reads as empty.
    explicit IniFile(std::filesystem::path path);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    // Parses text that did not come from a file (tests, fuzzing).
    static IniFile FromText(std::string_view text);

    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    // Every key of a section with its value, in file order.
    std::vector<std::pair<std::string, std::string>> SectionEntries(std::string_view section) const;

    // Sets the key and rewrites the file; false when the file cannot be written
    // (or was too large to have been read whole, so rewriting it would lose data).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

    std::string Text() const;
    const std::filesystem::path& Path() const { return path_; }

private:
    IniFile();
    struct Document;
    std::filesystem::path path_;
    std::unique_ptr<Document> doc_;
    bool writable_ = true;
};

} // namespace halcyrix
