// How much of the program a screen reader can use: every surface of the main
// window and every dialog and message box, built headless on the in-process
// mouse and opened in each interface language; their accessible trees are
// walked and each visible control is asked for a role, a name in each
// language and, where it acts, an action. Prints the share and the controls
// that fall short.

#include "device/desktop_mouse_settings.h"
#include "program/program.h"
#include "skin/skin_image_view.h"
#include "virtualmouse/in_process_hid_controller.h"

#include <QAccessible>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace halcyrix;

// Indices 0 to 2 are at once the argument to ChangeLanguage, the index into kLanguageNames and the
// index into each Control's Languages.
constexpr int kLanguages = 3;
// Nodes more than 16 levels below a walked widget are dropped and never reported.
constexpr int kMaxDepth = 16;
const char* const kLanguageNames[kLanguages] = {"English", "Simplified Chinese", "Traditional Chinese"};

// What one control showed in one language.
struct Seen {
    // The NoRole default also marks a language in which the control was never seen, because
    // Languages is resized with default entries, so Lacks reports it as having no role there.
    QAccessible::Role Role = QAccessible::NoRole;
    QString Name;
    // True only for an acting role that is not disabled when walked; HasAction is judged only
    // where this is true.
    bool Acts = false;
    bool HasAction = false;
};

// A control over all languages, found by its place in its window's tree.
struct Control {
    // The map key, for example "page:dpi/0/2": the view's name, then the child index at each
    // level.
    std::string Where;
    std::vector<Seen> Languages;
};

using Controls = std::map<std::string, Control>;

// Roles that Walk descends into instead of recording them as controls.
bool IsContainer(QAccessible::Role role)
{
    static const std::set<QAccessible::Role> containers{QAccessible::Application, QAccessible::Window,
                                                        QAccessible::Dialog,      QAccessible::Client,
                                                        QAccessible::Pane,        QAccessible::Grouping,
                                                        QAccessible::Form,        QAccessible::Border};
    return containers.count(role) > 0;
}

// Roles a user works with rather than reads.
bool Acts(QAccessible::Role role)
{
    static const std::set<QAccessible::Role> acting{
        QAccessible::Button,   QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::PageTab,
        QAccessible::Slider,   QAccessible::SpinBox,  QAccessible::ButtonMenu,  QAccessible::ComboBox,
        QAccessible::MenuItem, QAccessible::ButtonDropDown};
    return acting.count(role) > 0;
}

// Every visible control under `node`; containers are looked into, controls
// (a list, a button) are not.
void Walk(QAccessibleInterface* node, const std::string& path, int depth, int language, Controls& out)
{
    // Invisible nodes end the walk, so hidden subtrees such as pages not on show are not counted.
    if (node == nullptr || !node->isValid() || node->state().invisible || depth > kMaxDepth)
        return;
    const QAccessible::Role role = node->role();
    // The root (depth 0) is always descended into, whatever its role, so a window or dialog is
    // never itself recorded as a control.
    if (depth > 0 && !IsContainer(role)) {
        Seen seen{role, node->text(QAccessible::Name), Acts(role) && !node->state().disabled, false};
        QAccessibleActionInterface* actions = node->actionInterface();
        seen.HasAction = actions != nullptr && !actions->actionNames().isEmpty();
        // The same path seen in another language, or on another page, lands in the same entry, so
        // each place in a tree counts once.
        Control& c = out[path];
        c.Where = path;
        // Resizing keeps the entries already filled in for earlier languages.
        c.Languages.resize(kLanguages);
        c.Languages[static_cast<std::size_t>(language)] = seen;
        return;
    }
    // The child path adds the index: child 2 of child 0 of "frame" becomes "frame/0/2".
    for (int i = 0; i < node->childCount(); ++i)
        Walk(node->child(i), path + "/" + std::to_string(i), depth + 1, language, out);
}

void WalkWidget(QWidget& widget, const std::string& view, int language, Controls& out)
{
    // Lets pending layout, paint and language-change events land before the tree is read.
    QApplication::processEvents();
    Walk(QAccessible::queryAccessibleInterface(&widget), view, 0, language, out);
}

// Runs `open` (a modal dialog) and walks `dialog` while it shows, then ends it.
void WalkModal(QWidget& dialog, const std::function<void()>& open, const std::function<void()>& end,
               const std::string& view, int language, Controls& out)
{
    // A zero-time timer fires only once the modal's own event loop runs inside open(), so the
    // dialog is shown when walked; end() then closes it so open() can return.
    QTimer::singleShot(0, &dialog, [&] {
        WalkWidget(dialog, view, language, out);
        end();
    });
    // Blocks until end() runs, which keeps the by-reference captures valid.
    open();
}

void WalkDialogs(Program& program, int language, Controls& out)
{
    // Entry `kind` is the skin passed with that kind to RunSetupDialog, and it also names the
    // dialog's view in the report.
    static const char* const skins[] = {"skin_combo.ini", "skin_fire_button.ini", "skin_keyboard.ini",
                                        "skin_macro_manager.ini"};
    for (int kind = 0; kind < 4; ++kind) {
        // A fresh copy of the active profile's button at index 3, taken for each kind, is the slot
        // each dialog is opened on.
        ButtonSlot slot = program.State.Profiles.Active().Buttons[3];
        WalkModal(
            program.Setup(), [&] { program.Setup().RunSetupDialog(kind, QString::fromLatin1(skins[kind]), slot); },
            [&] { program.Setup().CancelDialog(); }, skins[kind], language, out);
    }
    // Both message box looks are shown with texts 101 and 100 of the current language.
    for (const char* skin : {"skin_message.ini", "skin_message_hint.ini"}) {
        WalkModal(
            program.Hint,
            [&] {
                ShowMessageBox(program.Hint, QString::fromLatin1(skin), program.Language.Text(101),
                               program.Language.Text(100), {}, &program.Window, MessageBoxCaptionsOf(program.Language),
                               program.SkinFolder());
            },
            [&] { program.Hint.Cancel(); }, skin, language, out);
    }
}

void WalkEverything(Program& program, Controls& out)
{
    const char* const pages[] = {"home", "button", "adv", "dpi"};
    for (int language = 0; language < kLanguages; ++language) {
        // The language changes before anything is walked, so every name read in this pass is in
        // that language.
        program.Shell.ChangeLanguage(language);
        for (int page = 0; page < MainWindow::kPageCount; ++page) {
            // The page is switched to before it is walked, so it is visible; the frame is walked
            // once per page under the same "frame" key, so its controls merge.
            program.Pages.SwitchPage(page);
            WalkWidget(program.Window.FrameView(), "frame", language, out);  // counted once
            WalkWidget(program.Window.PageView(page), std::string("page:") + pages[page], language, out);
        }
        WalkDialogs(program, language, out);
    }
}

// What a control lacks, or nothing.
std::string Lacks(const Control& c)
{
    std::string lacks;
    for (int l = 0; l < kLanguages; ++l) {
        const Seen& s = c.Languages[static_cast<std::size_t>(l)];
        // Also true when the control never appeared in this language.
        if (s.Role == QAccessible::NoRole)
            lacks += std::string(" no role in ") + kLanguageNames[l] + ";";
        if (s.Name.trimmed().isEmpty())
            lacks += std::string(" no name in ") + kLanguageNames[l] + ";";
        if (s.Acts && !s.HasAction)
            lacks += std::string(" no action in ") + kLanguageNames[l] + ";";
    }
    return lacks;
}

// Always returns 0; the shortfalls are only printed.
int Report(const Controls& controls)
{
    int complete = 0, roles = 0, named = 0, acting = 0, withAction = 0;
    for (const auto& [key, c] : controls) {
        const std::string lacks = Lacks(c);
        complete += lacks.empty() ? 1 : 0;
        // Roles and acting are judged from English alone (index 0), while named needs a non-blank
        // name in all three languages.
        roles += c.Languages[0].Role != QAccessible::NoRole ? 1 : 0;
        bool allNamed = true;
        for (const Seen& s : c.Languages)
            allNamed = allNamed && !s.Name.trimmed().isEmpty();
        named += allNamed ? 1 : 0;
        acting += c.Languages[0].Acts ? 1 : 0;
        withAction += c.Languages[0].Acts && c.Languages[0].HasAction ? 1 : 0;
        if (!lacks.empty())
            std::printf("  %s (%s, role %d):%s\n", c.Where.c_str(), qPrintable(c.Languages[0].Name),
                        static_cast<int>(c.Languages[0].Role), lacks.c_str());
    }
    std::map<std::string, int> perView;
    for (const auto& [key, c] : controls)
        ++perView[key.substr(0, key.find('/'))];
    for (const auto& [view, count] : perView)
        std::printf("  %-24s %3d controls\n", view.c_str(), count);
    const int total = static_cast<int>(controls.size());
    // Guards the division when no control was found at all.
    const auto share = [total](int n) { return total > 0 ? 100.0 * n / total : 0.0; };
    std::printf("visible controls over all surfaces and dialogs: %d\n", total);
    std::printf("  with a role: %d (%.1f%%)\n", roles, share(roles));
    std::printf("  named in all three languages: %d (%.1f%%)\n", named, share(named));
    std::printf("  acting, with an action: %d of %d\n", withAction, acting);
    std::printf("  complete (role, three names, action where it acts): %d (%.1f%%)\n", complete, share(complete));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir data;
    ProgramSetup setup;
    setup.Folders = {std::filesystem::path(PROGRAM_FOLDER), data.path().toStdString()};
    setup.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    InProcessHidController controller;
    NoDesktopMouseSettings desktop;
    Program program(setup, controller, desktop);
    // Build fails when the program folder holds no skin.
    if (!program.Build()) {
        std::fprintf(stderr, "accessible_coverage_bench: no skin in %s\n", PROGRAM_FOLDER);
        return 1;
    }
    program.Start();
    VirtualReceiver& mouse = controller.Plug(DefaultVid, DefaultPid);
    // One battery report is sent before any surface is walked.
    mouse.SendInputReport(mouse.Firmware().BatterySample(236));
    program.Window.show();
    Controls controls;
    WalkEverything(program, controls);
    const int result = Report(controls);
    // The program is ended before main returns the report's result.
    program.Shell.Exit();
    return result;
}
