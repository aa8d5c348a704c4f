// What the "WWW" and "Help" controls open for the links of config.ini.

#include "pages/link_target.h"

#include <gtest/gtest.h>

namespace halcyrix::test {
namespace {

TEST(LinkTarget, FilesBesideTheProgramAbsoluteFilesAndWebAddresses)
{
    const QString program = QStringLiteral("/opt/halcyrix mouse");
    const std::pair<const char*, const char*> cases[] = {
        {"help.pdf", "file:///opt/halcyrix mouse/help.pdf"},
        {"  help.pdf  ", "file:///opt/halcyrix mouse/help.pdf"},
        {"doc/manual.pdf", "file:///opt/halcyrix mouse/doc/manual.pdf"},
        {"../share/help.pdf", "file:///opt/share/help.pdf"},
        {"帮助.pdf", "file:///opt/halcyrix mouse/帮助.pdf"},
        {"help:2.pdf", "file:///opt/halcyrix mouse/help:2.pdf"},
        {"/usr/share/doc/halcyrix-mouse/help.pdf", "file:///usr/share/doc/halcyrix-mouse/help.pdf"},
        {"http://www.example.com/mouse", "http://www.example.com/mouse"},
        {"HTTPS://example.com", "https://example.com"},
        {"ftp://example.com/driver.zip", "ftp://example.com/driver.zip"},
        {"mailto:support@example.com", "mailto:support@example.com"},
        {"file:///tmp/help.pdf", "file:///tmp/help.pdf"},
        {"www.example.com", "http://www.example.com"},
        {"WWW.example.com/help", "http://WWW.example.com/help"},
    };
    for (const auto& [link, expected] : cases) {
        const QUrl target = LinkTarget(QString::fromUtf8(link), program);
        EXPECT_EQ(target, QUrl(QString::fromUtf8(expected))) << link << " gave " << target.toString().toStdString();
    }
}

TEST(LinkTarget, NothingToOpenForAnEmptyLink)
{
    // Both an empty link and one of only spaces give an empty QUrl: there is nothing to open.
    EXPECT_TRUE(LinkTarget({}, QStringLiteral("/opt")).isEmpty());
    EXPECT_TRUE(LinkTarget(QStringLiteral("   "), QStringLiteral("/opt")).isEmpty());
}

} // namespace
} // namespace halcyrix::test
