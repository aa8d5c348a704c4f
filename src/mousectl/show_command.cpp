/*
 * Prints a profile or a macro library in readable form, choosing the kind by the file's exact
 * size; read errors, damaged content or any other size give exit status 1.
 */
#include "mousectl/commands.h"

#include "mousectl/describe.h"
#include "macros/macro_library.h"
#include "platform/file_io.h"
#include "profiles/profile_storage.h"

#include <ostream>

namespace halcyrix {

int RunShow(const std::filesystem::path& file, std::ostream& out, std::ostream& err)
{
    const FileRead read = ReadDataFile(file, kMacroLibrarySize);
    const std::string name = "halcyrix-mousectl: " + file.string() + ": ";
    // TooLarge is let through so that the size message below can call the file larger than a macro
    // library.
    if (read.Problem != FileProblem::None && read.Problem != FileProblem::TooLarge) {
        err << name << DescribeProblem(read, kMacroLibrarySize) << "\n";
        return 1;
    }
    const std::vector<std::uint8_t>& bytes = read.Bytes;
    if (read.Ok() && bytes.size() == kProfileRecordSize) {
        if (const auto record = ParseProfileImage(bytes)) {
            out << DescribeProfile(*record);
            return 0;
        }
        err << name << "a profile that " << ProfileImageProblem(bytes) << "; the file is damaged\n";
        return 1;
    }
    if (read.Ok() && bytes.size() == kMacroLibrarySize) {
        if (const auto image = ParseMacroLibraryImage(bytes)) {
            out << DescribeMacroLibrary(*image);
            return 0;
        }
        err << name << "a macro library that " << MacroLibraryProblem(bytes) << "; the file is damaged\n";
        return 1;
    }
    // Exit status 1 also covers a readable file of the wrong size, for example one byte longer
    // than a profile record.
    err << name << "not a profile (" << kProfileRecordSize << " bytes) or macro library (" << kMacroLibrarySize
        << " bytes): " << (read.Ok() ? std::to_string(bytes.size()) + " bytes" : std::string("larger")) << "\n";
    return 1;
}

} // namespace halcyrix
