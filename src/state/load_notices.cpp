/*
 * Gathers what loading found wrong with the user's files in two forms: one full line per finding
 * for standard error, and short lists of bare file names for a message box. Each Add method
 * appends lines to lines_ and puts a file's name into keptAs_ or leftAlone_. Write prints the
 * lines, and MessageText turns the name lists into at most two localised sentences. Calls add to
 * what is already gathered.
 */
#include "state/load_notices.h"

namespace halcyrix {

namespace {

// The box has room for a few lines; standard error has every name.
constexpr int kMaxNamesShown = 6;

QString NameOf(const std::filesystem::path& path) { return QString::fromStdString(path.filename().string()); }

QString NameList(const QStringList& names)
{
    // Shows at most six names, and a list that is any longer ends in one ellipsis: eight names
    // give the first six, then "…".
    QStringList shown = names.mid(0, kMaxNamesShown);
    if (names.size() > kMaxNamesShown)
        shown << QStringLiteral("…");
    return shown.join(QStringLiteral(", "));
}

} // namespace

void LoadNotices::AddConfiguration(const DataFolders& folders, const ConfigLoadReport& report)
{
    // The full path goes into the standard-error lines, and only the file name goes into the
    // message box list.
    const std::string config = folders.ConfigIni().string();
    const QString name = NameOf(folders.ConfigIni());
    if (!report.Problem.empty())
        lines_.push_back(config + " " + report.Problem + "; using the default settings, the file is left as it is");
    if (report.MissingSection)
        lines_.push_back(config + " has no [Setting] section, so none of its lines are read; using the default "
                                  "settings");
    for (const std::string& key : report.MalformedKeys)
        lines_.push_back(config + ": \"" + key + "\" is not a number; using its default and leaving the text as it is");
    // The configuration file is named once in the box, however many findings it produced.
    if (!report.Problem.empty() || report.MissingSection || !report.MalformedKeys.empty())
        leftAlone_ << name;
}

void LoadNotices::AddCurrentDpi(const DataFolders& folders, const std::string& problem)
{
    if (problem.empty())
        return;
    lines_.push_back(folders.CurrentDpiIni().string() + " " + problem
                     + "; the CPI level the mouse reported last is not known, the file is left as it is");
    leftAlone_ << NameOf(folders.CurrentDpiIni());
}

void LoadNotices::AddStoredFile(const std::filesystem::path& path, const StoredFileOutcome& outcome,
                                const std::string& defaults)
{
    // A replaced file counts only when it was kept aside; a replaced file without KeptAs, or any
    // other state, adds neither a name nor a line.
    if (outcome.State == StoredFileState::Replaced && outcome.KeptAs)
        keptAs_ << NameOf(*outcome.KeptAs);
    else if (outcome.State == StoredFileState::LeftAlone)
        leftAlone_ << NameOf(path);
    else
        return;
    lines_.push_back(DescribeStoredFile(path, outcome, defaults));
}

void LoadNotices::AddProfiles(const std::filesystem::path& profileFolder,
                              const std::vector<ProfileFileOutcome>& outcomes)
{
    for (const ProfileFileOutcome& o : outcomes)
        AddStoredFile(ProfileFilePath(profileFolder, o.Index), o, "factory profile " + std::to_string(o.Index + 1));
}

void LoadNotices::Write(std::FILE* err) const
{
    for (const std::string& line : lines_)
        std::fprintf(err, "halcyrix-mouse: %s\n", line.c_str());
    std::fflush(err);
}

QString LoadNotices::MessageText(int language) const
{
    // Three languages, as the caption tables; these texts are not among them.
    static const char* const kKept[] = {
        "Damaged files were replaced with their defaults; the old ones are kept beside them as %1.",
        "损坏的文件已替换为默认值；原文件另存为 %1。",
        "損壞的檔案已替換為預設值；原檔案另存為 %1。",
    };
    static const char* const kLeft[] = {
        "These files could not be used and are left as they are; defaults stand in for them: %1.",
        "以下文件无法使用，已保持原样并改用默认值：%1。",
        "以下檔案無法使用，已保持原樣並改用預設值：%1。",
    };
    // A language outside 0..2 falls back to English, so the three-entry tables are never read past
    // their end.
    const int i = language >= 0 && language <= 2 ? language : 0;
    QStringList text;
    if (!keptAs_.isEmpty())
        text << QString::fromUtf8(kKept[i]).arg(NameList(keptAs_));
    if (!leftAlone_.isEmpty())
        text << QString::fromUtf8(kLeft[i]).arg(NameList(leftAlone_));
    // Empty when both lists are empty; otherwise one or two lines, with the moved-aside sentence
    // first.
    return text.join(QLatin1Char('\n'));
}

} // namespace halcyrix
