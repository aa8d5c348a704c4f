#include "mousectl/commands.h"

#include "mousectl/describe.h"
#include "platform/file_io.h"

#include <ostream>

namespace halcyrix {

int RunShow(const std::filesystem::path& file, std::ostream& out, std::ostream& err)
{
    const auto bytes = ReadFileLimited(file, kMacroLibrarySize + 1);
    const std::string name = "halcyrix-mousectl: " + file.string() + ": ";
    if (!bytes) {
        err << name << "cannot be read\n";
        return 1;
    }
    if (bytes->size() == kProfileRecordSize) {
        const auto record = ParseProfileImage(*bytes);
        if (!record) {
            err << name << "profile checksum does not match; the file is damaged\n";
            return 1;
        }
        out << DescribeProfile(*record);
        return 0;
    }
    if (bytes->size() == kMacroLibrarySize) {
        const auto image = ParseMacroLibraryImage(*bytes);
        if (!image) {
            err << name << "macro library is damaged (bad checksum or more than 100 macros)\n";
            return 1;
        }
        out << DescribeMacroLibrary(*image);
        return 0;
    }
    err << name << "not a profile (" << kProfileRecordSize << " bytes) or macro library (" << kMacroLibrarySize
        << " bytes): " << (bytes->size() > kMacroLibrarySize ? "larger" : std::to_string(bytes->size()) + " bytes")
        << "\n";
    return 1;
}

} // namespace halcyrix
