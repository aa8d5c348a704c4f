/*
 * Reads go through a SimpleIni parse of the file, while writes edit the kept raw bytes in read_
 * with SetIniKey, save them with WriteFile and then re-parse the new text. The constructor reads
 * at most kMaxBytes and parses only a clean read, so a missing or refused file looks empty.
 * FromText leaves path_ empty, so its writes change memory only.
 */
#include "platform/ini_file.h"

#include "platform/ini_edit.h"

// Values are UTF-8 bytes handled as they are; no wide-character conversion.
#define SI_NO_CONVERSION
// The Debian header keeps the template bodies behind this switch; this file
// is the one place that instantiates them.
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace halcyrix {

namespace {

// Removes one matching pair only: 'a' becomes a, while "a' and a lone " stay as they are.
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
        ini.SetMultiKey(true);  // a repeated key reads as its first line, the one a write changes
        ini.SetMultiLine(false);
        ini.SetSpaces(false);
    }
};

IniFile::IniFile() : doc_(std::make_unique<Document>()) {}

// read_ is built from path_, so path_ must stay declared before read_ for it to be set in time.
IniFile::IniFile(std::filesystem::path path)
    : path_(std::move(path)), doc_(std::make_unique<Document>()), read_(ReadDataFile(path_, kMaxBytes))
{
    if (read_.Ok())
        doc_->ini.LoadData(reinterpret_cast<const char*>(read_.Bytes.data()), read_.Bytes.size());
}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

IniFile IniFile::FromText(std::string_view text)
{
    IniFile file;
    file.read_.Bytes.assign(text.begin(), text.end());
    file.doc_->ini.LoadData(text.data(), text.size());
    return file;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    // A nullptr default separates a missing key, which gets the fallback, from a key with an empty
    // value.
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
    // The keys are sorted by load order so that entries come back in file order.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& key : keys) {
        const char* value = doc_->ini.GetValue(name.c_str(), key.pItem, "");
        entries.emplace_back(key.pItem, StripQuotes(value));
    }
    return entries;
}

bool IniFile::HasSection(std::string_view section) const
{
    return doc_->ini.GetSection(std::string(section).c_str()) != nullptr;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    writeError_ = 0;
    // A file that exists but failed to read, or is too large, is never replaced; a Missing file
    // goes ahead with empty text.
    if (read_.Exists() && !read_.Ok())
        return false;
    const std::string text = SetIniKey(Text(), section, key, value);
    if (!path_.empty() && (writeError_ = WriteFile(path_, text)) != 0)
        return false;
    // A file that was missing is now read, so later writes edit these bytes; Reset drops the old
    // parse before LoadData reads the new text.
    read_.Problem = FileProblem::None;
    read_.Bytes.assign(text.begin(), text.end());
    doc_->ini.Reset();
    doc_->ini.LoadData(text.data(), text.size());
    return true;
}

std::string IniFile::Text() const { return std::string(read_.Bytes.begin(), read_.Bytes.end()); }

std::string IniFile::DescribeProblem() const { return halcyrix::DescribeProblem(read_, kMaxBytes); }

} // namespace halcyrix
