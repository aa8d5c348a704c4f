// The KWin script and the calls it makes: the script runs in the JavaScript
// engine KWin runs it in, on a stand-in workspace of Plasma 6 or Plasma 5,
// and its calls are read as the program reads KWin's.

#include "focus/kwin_script.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJSEngine>
#include <QObject>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <vector>

namespace halcyrix {

// gtest prints a failing KWinWindow through this; it sits in the type's own namespace so that
// argument-dependent lookup finds it.
void PrintTo(const KWinWindow& window, std::ostream* out)
{
    *out << "{" << window.Pid << ", " << window.ResourceClass.toStdString() << ", "
         << window.DesktopFileName.toStdString() << "}";
}

} // namespace halcyrix

namespace halcyrix::test {
namespace {

// The fields are Service, Path, Interface and Method in that order, and LastReported checks each
// call against all four.
const ScriptTarget kTarget{":1.42", "/org/halcyrix/Mouse/ActiveWindow", "org.halcyrix.Mouse.ActiveWindow",
                           "WindowActivated"};

// A window as Plasma 6 offers it to scripts.
class Plasma6Window : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pid MEMBER pid CONSTANT)
    Q_PROPERTY(QString resourceClass MEMBER resourceClass CONSTANT)
    Q_PROPERTY(QString desktopFileName MEMBER desktopFileName CONSTANT)
public:
    // Exposed through the MEMBER properties above, which is how the script reads window.pid and
    // the two names.
    int pid = 0;
    QString resourceClass, desktopFileName;
};

// Plasma 5 keeps the resource class as bytes.
class Plasma5Window : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pid MEMBER pid CONSTANT)
    Q_PROPERTY(QByteArray resourceClass MEMBER resourceClass CONSTANT)
    Q_PROPERTY(QString desktopFileName MEMBER desktopFileName CONSTANT)
public:
    int pid = 0;
    // Plasma 5 hands over the class as a QByteArray, so the script and KWinWindowOf must accept
    // bytes as well as text.
    QByteArray resourceClass;
    QString desktopFileName;
};

// Stands in for the Plasma 6 workspace: the script connects to this signal, and the tests fire it
// with emit.
class Plasma6Workspace : public QObject {
    Q_OBJECT
signals:
    void windowActivated(QObject* window);
};

// The Plasma 5 form, whose signal is clientActivated instead.
class Plasma5Workspace : public QObject {
    Q_OBJECT
signals:
    void clientActivated(QObject* client);
};

// KWin's callDBus: arguments left undefined are dropped, the others turned
// into D-Bus values through QVariant.
class DBusCalls : public QObject {
    Q_OBJECT
public:
    struct Call {
        ScriptTarget Target;
        QVariantList Arguments;
    };
    // Missing arguments default to an undefined QJSValue and are skipped, so a call with three
    // values records exactly three.
    Q_INVOKABLE void callDBus(const QString& service, const QString& path, const QString& interface,
                              const QString& method, const QJSValue& arg1 = QJSValue(),
                              const QJSValue& arg2 = QJSValue(), const QJSValue& arg3 = QJSValue(),
                              const QJSValue& arg4 = QJSValue())
    {
        QVariantList arguments;
        for (const QJSValue& argument : {arg1, arg2, arg3, arg4})
            if (!argument.isUndefined())
                arguments << argument.toVariant();
        // Calls are kept in order; the tests read the last one or count them.
        calls.push_back({{service, path, interface, method}, arguments});
    }
    std::vector<Call> calls;
};

class KWinScript : public testing::Test {
protected:
    // Runs the script on `workspace` as KWin does: workspace and callDBus are globals.
    void Load(QObject& workspace)
    {
        // The globals must exist before evaluate, because the script connects to the workspace
        // signals while it runs.
        engine.globalObject().setProperty("workspace", engine.newQObject(&workspace));
        // The callDBus property of the wrapped DBusCalls is a function that records into calls, so
        // the script can call it as a bare global.
        engine.globalObject().setProperty("callDBus", engine.newQObject(&calls).property("callDBus"));
        const QJSValue result = engine.evaluate(KWinScriptText(kTarget), "kwin-active-window.js");
        ASSERT_FALSE(result.isError()) << result.toString().toStdString();
    }

    // Returns nullopt when nothing has been called; otherwise it checks the last call's target and
    // reads its arguments the way the program reads KWin's calls.
    std::optional<KWinWindow> LastReported() const
    {
        if (calls.calls.empty())
            return std::nullopt;
        const DBusCalls::Call& call = calls.calls.back();
        EXPECT_EQ(call.Target.Service, kTarget.Service);
        EXPECT_EQ(call.Target.Path, kTarget.Path);
        EXPECT_EQ(call.Target.Interface, kTarget.Interface);
        EXPECT_EQ(call.Target.Method, kTarget.Method);
        return KWinWindowOf(call.Arguments);
    }

    QJSEngine engine;
    DBusCalls calls;
};

TEST_F(KWinScript, ReportsEachWindowPlasma6Activates)
{
    Plasma6Workspace workspace;
    Load(workspace);
    EXPECT_TRUE(calls.calls.empty()) << "nothing before a window is activated";
    Plasma6Window game;
    game.pid = 4242;
    game.resourceClass = "first-game";
    game.desktopFileName = "org.example.FirstGame";
    emit workspace.windowActivated(&game);
    EXPECT_EQ(LastReported(), (KWinWindow{4242, "first-game", "org.example.FirstGame"}));
    // A null window means nothing is active; it must still be reported, as pid 0 with empty names.
    emit workspace.windowActivated(nullptr);
    EXPECT_EQ(LastReported(), (KWinWindow{0, "", ""})) << "no window active";
    // One call per activation and none before the first, so the count is exactly two.
    EXPECT_EQ(calls.calls.size(), 2u);
}

TEST_F(KWinScript, ReportsEachClientPlasma5ActivatesWithItsClassAsBytes)
{
    Plasma5Workspace workspace;
    Load(workspace);
    Plasma5Window game;
    game.pid = 77;
    game.resourceClass = "game.exe";
    emit workspace.clientActivated(&game);
    // desktopFileName was never set, so it arrives as an empty string.
    EXPECT_EQ(LastReported(), (KWinWindow{77, "game.exe", ""})) << "an empty desktop file name still counts";
}

TEST_F(KWinScript, QuotesTheTargetAsScriptStrings)
{
    // Each target field carries a character that needs escaping: a quote, a backslash and a
    // newline.
    const QString text = KWinScriptText({"a\"b", "/p\\q", "i\nj", "m"});
    // Written out without raw strings, which moc cannot read.
    EXPECT_TRUE(text.contains("\"a\\\"b\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"/p\\\\q\""));
    EXPECT_TRUE(text.contains("\"i\\nj\""));
    QJSEngine check;
    // The stub workspace offers only windowActivated.connect, which is enough for the text to
    // evaluate; no error shows that the escaped target is valid script.
    EXPECT_FALSE(check.evaluate("var workspace = {windowActivated: {connect: function () {}}};" + text).isError());
}

struct CallCase {
    const char* Name;
    QVariantList Arguments;
    std::optional<KWinWindow> Expected;
};

// Names a failing row by its Name instead of dumping its values.
void PrintTo(const CallCase& row, std::ostream* out) { *out << row.Name; }

class KWinCallArguments : public testing::TestWithParam<CallCase> {};

TEST_P(KWinCallArguments, AreTakenOnlyAsTheScriptSendsThem)
{
    EXPECT_EQ(KWinWindowOf(GetParam().Arguments), GetParam().Expected);
}

// Accepted pids: integers of any width, a whole double, and digits given as text. Rejected:
// fractions, negatives, 2^40 (above the kernel's pid limit), words, infinity, a class that is not
// text, a 1025-character name, and any argument count other than three.
INSTANTIATE_TEST_SUITE_P(
    Rule, KWinCallArguments,
    testing::Values(
        CallCase{"IntegerAndStrings", {4242, "game", "org.example.Game"}, KWinWindow{4242, "game", "org.example.Game"}},
        CallCase{"WholeDouble", {4242.0, "game", ""}, KWinWindow{4242, "game", ""}},
        CallCase{"UnsignedAndBytes", {4242u, QByteArray("game.exe"), ""}, KWinWindow{4242, "game.exe", ""}},
        CallCase{"LongLong", {qlonglong(7), "", ""}, KWinWindow{7, "", ""}},
        CallCase{"DigitsAsText", {"4242", "game", ""}, KWinWindow{4242, "game", ""}},
        CallCase{"NoWindow", {0, "", ""}, KWinWindow{0, "", ""}},
        CallCase{"FractionalPid", {42.5, "game", ""}, std::nullopt},
        CallCase{"NegativePid", {-1, "game", ""}, std::nullopt},
        CallCase{"PidAboveTheKernelsLimit", {qulonglong(1) << 40, "game", ""}, std::nullopt},
        CallCase{"NotANumber", {"forty", "game", ""}, std::nullopt},
        CallCase{"InfinitePid", {std::numeric_limits<double>::infinity(), "game", ""}, std::nullopt},
        CallCase{"ClassAsNumber", {4242, 5, ""}, std::nullopt},
        CallCase{"OverlongName", {4242, QString(1025, 'a'), ""}, std::nullopt},
        CallCase{"TooFewArguments", {4242, "game"}, std::nullopt},
        CallCase{"TooManyArguments", {4242, "game", "", ""}, std::nullopt}),
    [](const testing::TestParamInfo<CallCase>& row) { return std::string(row.param.Name); });

TEST(KWinWindowIdentity, NamesTheProcessExecutableAndBothNames)
{
    // Uses this test process itself, so the pid has a real executable; a class and desktop name
    // that are equal appear only once in Names.
    const WindowIdentity own = IdentityOf({QCoreApplication::applicationPid(), "focus_tests", "focus_tests"});
    EXPECT_EQ(own.ExePath, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(own.Names, QStringList{"focus_tests"}) << "the same name once";
    // Pid 0 with empty names gives an identity equal to a default-constructed one.
    const WindowIdentity none = IdentityOf({0, "", ""});
    EXPECT_EQ(none, WindowIdentity{});
}

} // namespace
} // namespace halcyrix::test

#include "kwin_script_test.moc"
