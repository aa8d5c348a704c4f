/*
 * Decides what to do with a fixed-size data file based on what ReadDataFile reports. Accepted
 * bytes are used as they are, and a missing file is created from the defaults. A rejected or
 * too-long file is moved aside and replaced, and an unreadable one is left untouched. The caller's
 * handlers do the checking, set the defaults and write, and DescribeStoredFile turns the resulting
 * outcome into one line.
 */
#include "platform/stored_file.h"

#include "platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace halcyrix {

namespace {

StoredFileOutcome Create(const StoredFileHandlers& h)
{
    StoredFileOutcome outcome;
    outcome.State = StoredFileState::Created;
    // The defaults go into memory before Save, since Save writes what memory holds.
    h.UseDefaults();
    if (const int error = h.Save(); error != 0)
        outcome.WriteProblem = std::strerror(error);
    else
        outcome.Saved = true;
    return outcome;
}

StoredFileOutcome Replace(const std::filesystem::path& path, std::string problem, const StoredFileHandlers& h)
{
    StoredFileOutcome outcome;
    outcome.Problem = std::move(problem);
    // The defaults are set even when the move fails, so the caller ends up with usable values on
    // every path.
    h.UseDefaults();
    outcome.KeptAs = KeepRejectedFile(path);
    if (!outcome.KeptAs) {
        outcome.State = StoredFileState::LeftAlone;
        outcome.WriteProblem = std::string("it could not be moved aside (") + std::strerror(errno) + ")";
        return outcome;
    }
    if (const int error = h.Save(); error != 0) {
        // Without a new file the old one goes back where it was.
        outcome.WriteProblem = std::string("the new file could not be written (") + std::strerror(error) + ")";
        if (std::rename(outcome.KeptAs->c_str(), path.c_str()) == 0)
            outcome.KeptAs.reset();
        // If the rename back fails, the file stays under KeptAs with nothing in its place, and
        // this is reported as Replaced without Saved.
        outcome.State = outcome.KeptAs ? StoredFileState::Replaced : StoredFileState::LeftAlone;
        return outcome;
    }
    outcome.State = StoredFileState::Replaced;
    outcome.Saved = true;
    return outcome;
}

} // namespace

std::string WrongSize(std::size_t actual, std::size_t expected)
{
    return "is " + std::to_string(actual) + " bytes long, not " + std::to_string(expected);
}

StoredFileOutcome LoadStoredFile(const std::filesystem::path& path, std::size_t size, const StoredFileHandlers& h)
{
    const FileRead read = ReadDataFile(path, size);
    switch (read.Problem) {
    case FileProblem::None:
        if (std::string problem = h.Accept(read.Bytes); !problem.empty())
            return Replace(path, std::move(problem), h);
        // A default outcome means Loaded, with no problem and nothing saved.
        return {};
    case FileProblem::Missing:
        return Create(h);
    case FileProblem::TooLarge:
        return Replace(path, "is longer than " + std::to_string(size) + " bytes", h);
    case FileProblem::NotRegularFile:
    case FileProblem::Unreadable:
        break;
    }
    // Unreadable or not a regular file: only memory gets the defaults, and the file is never
    // written.
    StoredFileOutcome outcome;
    outcome.State = StoredFileState::LeftAlone;
    outcome.Problem = DescribeProblem(read, size);
    h.UseDefaults();
    return outcome;
}

std::string DescribeStoredFile(const std::filesystem::path& path, const StoredFileOutcome& o,
                               const std::string& defaults)
{
    const std::string p = path.string();
    switch (o.State) {
    case StoredFileState::Loaded:
        return "loaded " + p;
    case StoredFileState::Created:
        if (o.Saved)
            return "created " + p + " (" + defaults + ")";
        return "could not create " + p + " (" + o.WriteProblem + "); using " + defaults;
    case StoredFileState::Replaced:
        // Replace sets KeptAs in every Replaced outcome it makes, so it can be dereferenced here.
        if (o.Saved)
            return "replaced invalid " + p + " (it " + o.Problem + ") with " + defaults + "; the old file is kept as "
                + o.KeptAs->string();
        return "moved invalid " + p + " (it " + o.Problem + ") to " + o.KeptAs->string() + ", but " + o.WriteProblem
            + "; using " + defaults;
    case StoredFileState::LeftAlone:
        return p + " " + o.Problem + (o.WriteProblem.empty() ? "" : "; " + o.WriteProblem) + "; using " + defaults
            + ", the file is left as it is";
    }
    // Reached only by a value outside the enumeration.
    return p;
}

} // namespace halcyrix
