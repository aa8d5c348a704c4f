#include "platform/ini_file.h"

#include "platform/file_io.h"

// Values are UTF-8 bytes handled as they are; no wide-character conversion.
#define SI_NO_CONVERSION
// The Debian header keeps the template bodies behind this switch; this file
// is the one place that instantiates them.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace halcyrix {

namespace {

// Settings files are small; anything larger is not ours to rewrite.
constexpr std::size_t kMaxIniBytes = 4 * 1024 * 1024;

std::string StripQuotes(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

struct IniFile::Document {
    CSimpleIniA ini;  // the case-insensitive variant

    Document()
    {
        ini.SetUnicode(true);
        ini.SetMultiKey(false);
        ini.SetMultiLine(false);
        ini.SetSpaces(false);
    }
};

IniFile::IniFile() : doc_(std::make_unique<Document>()) {}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)), doc_(std::make_unique<Document>())
{
    const auto bytes = ReadFileLimited(path_, kMaxIniBytes + 1);
    if (!bytes)
        return;
    if (bytes->size() > kMaxIniBytes) {
        writable_ = false;
        return;
    }
    doc_->ini.LoadData(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

IniFile IniFile::FromText(std::string_view text)
{
    IniFile file;
    file.doc_->ini.LoadData(text.data(), text.size());
    return file;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const char* value = doc_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    if (value == nullptr)
        return std::string(fallback);
    return StripQuotes(value);
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const
{
    return doc_->ini.KeyExists(std::string(section).c_str(), std::string(key).c_str());
}

std::vector<std::pair<std::string, std::string>> IniFile::SectionEntries(std::string_view section) const
{
    const std::string name(section);
    CSimpleIniA::TNamesDepend keys;
    doc_->ini.GetAllKeys(name.c_str(), keys);
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& key : keys) {
        const char* value = doc_->ini.GetValue(name.c_str(), key.pItem, "");
        entries.emplace_back(key.pItem, StripQuotes(value));
    }
    return entries;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!writable_)
        return false;
    if (doc_->ini.SetValue(std::string(section).c_str(), std::string(key).c_str(), std::string(value).c_str()) < 0)
        return false;
    return path_.empty() || WriteFileAtomically(path_, Text());
}

std::string IniFile::Text() const
{
    std::string text;
    doc_->ini.Save(text);
    return text;
}

} // namespace halcyrix
