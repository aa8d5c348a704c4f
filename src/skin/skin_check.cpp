#include "skin/skin_check.h"

#include "platform/file_io.h"
#include "skin/skin_bitmap.h"
#include "skin/skin_definition.h"

#include <filesystem>
#include <utility>

namespace halcyrix {

namespace {

// Definition files are a few kilobytes.
constexpr std::size_t kMaxDefinitionBytes = 1024 * 1024;

} // namespace

std::string SkinProblem(const QString& folder, const QString& fileName)
{
    const std::filesystem::path dir = folder.toStdString();
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec))
        return "the skin folder " + dir.string() + " does not exist";
    const std::filesystem::path file = dir / fileName.toStdString();
    const FileRead read = ReadDataFile(file, kMaxDefinitionBytes);
    if (!read.Ok())
        return "the skin file " + file.string() + " " + DescribeProblem(read, kMaxDefinitionBytes);
    const SkinDefinition d = ReadSkinDefinition(file);
    if (d.Normal.empty())
        return "the skin file " + file.string() + " names no Normal look";
    const std::pair<const char*, const std::string*> looks[] = {
        {"Normal", &d.Normal}, {"Over", &d.Over}, {"Down", &d.Down}, {"Disable", &d.Disable}, {"Mask", &d.Mask}};
    for (const auto& [key, name] : looks) {
        if (!name->empty() && LoadSkinImage(folder + QString::fromStdString(*name)).isNull())
            return "the " + std::string(key) + " look " + (dir / *name).string() + " of " + file.string()
                + " cannot be loaded";
    }
    return {};
}

} // namespace halcyrix
