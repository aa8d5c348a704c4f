/*
 * FakeDialogs logs every question it is asked and returns the answers the test preset.
 * ProgramFixture lays out a program folder with the shipped skins and files. Start then builds a
 * Program on the in-process controller and fake desktop, hands it the dialogs and a warning
 * collector, and starts it. Clicks go straight to a skin surface through ProcessMouse, at the
 * centre of a control's zone.
 */
#include "support/program_fixture.h"

#include "skin/skin.h"
#include "skin/value_controls.h"

namespace halcyrix::test {

std::optional<QColor> FakeDialogs::ChooseColour(const QColor& initial)
{
    colourShown.push_back(initial);
    return colour;
}

QString FakeDialogs::ChooseProgram(const QString& folder, const QString& title)
{
    programDialogs.push_back({folder, title});
    return programFile;
}

int FakeDialogs::ShowMessage(const QString& skinFile, const QString& text, const QString& title, const QString& note)
{
    messages.push_back({skinFile, text, title, note});
    return messageAnswer;
}

int FakeDialogs::RunSetupDialog(int kind, const QString& skinFile, ButtonSlot& slot)
{
    // The slot is recorded as it was when the dialog opened, before any answer edits it.
    // setupForward wins over setupAnswer, and with neither set the answer is 2, a cancel.
    setupDialogs.push_back({kind, skinFile, slot});
    if (setupForward)
        return setupForward(kind, skinFile, slot);
    return setupAnswer ? setupAnswer(slot) : 2;
}

ProgramFixture::ProgramFixture()
{
    const auto program = dir / "program";
    std::filesystem::create_directories(program);
    // The skins are linked from the source folder, while the icons and config-set.ini are copied.
    std::filesystem::create_directory_symlink(SKIN_FOLDER, program / "skins");
    for (const char* file : {"Icon.ico", "IconUnplug.ico", "config-set.ini"})
        std::filesystem::copy_file(std::filesystem::path(PROGRAM_FOLDER) / file, program / file);
    setup.Folders = {program, dir / "data"};
    std::filesystem::create_directories(setup.Folders.DataFolder);
    // A fixed locale keeps results the same on any machine.
    setup.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    setup.Timings = {400, 1};
}

ProgramFixture::~ProgramFixture()
{
    // Stop runs in the destructor's body, before any member (controller, desktop, app) is
    // destroyed.
    if (app)
        app->Device.Stop();
}

void ProgramFixture::Start(StartMode mode)
{
    setup.Mode = mode;
    app = std::make_unique<Program>(setup, controller, desktop);
    app->Tray.AssumeTray(desktopHasTray);
    // A failed Build returns from Start before the dialogs are set or Start runs.
    ASSERT_TRUE(app->Build());
    app->Pages.SetDialogs(dialogs);
    app->Shell.SetWarning([this](const QString& text) { warnings.push_back(text); });
    app->Start();
}

VirtualReceiver& ProgramFixture::Plug()
{
    VirtualReceiver& receiver = controller.Plug(DefaultVid, DefaultPid);
    receiver.SetAckLatency(0);
    return receiver;
}

void ProgramFixture::ClickAt(TSkin* surface, int x, int y)
{
    ASSERT_NE(surface, nullptr);
    // The last argument goes false, true, false at one point; every click helper here goes through
    // this sequence.
    surface->ProcessMouse(x, y, true, false);
    surface->ProcessMouse(x, y, true, true);
    surface->ProcessMouse(x, y, true, false);
}

bool ProgramFixture::ApplyAndWait(std::string_view control, int ms)
{
    Click(Frame(), control);
    // False when Applying still holds after `ms`.
    return PumpUntil([&] { return !app->Shell.Applying(); }, ms);
}

void ProgramFixture::Click(TSkin* surface, std::string_view name)
{
    ASSERT_NE(surface, nullptr);
    const TSkinButton* c = surface->FindControl(name);
    ASSERT_NE(c, nullptr) << name;
    const SkinRect& r = c->MainZone.Bounds;
    // Integer centre of the control's main zone: Left 10, Right 31, Top 4 and Bottom 9 give (20,
    // 6).
    ClickAt(surface, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void ProgramFixture::ClickSlider(TSkin* surface, std::string_view name, int value)
{
    ASSERT_NE(surface, nullptr);
    const TSkinButton* c = surface->FindControl(name);
    ASSERT_NE(c, nullptr) << name;
    const SkinRect& r = c->MainZone.Bounds;
    const int y = (r.Top + r.Bottom) / 2;
    // Scans the middle row from Left up to but not including Right and clicks the first x whose
    // value matches. With no match, no click is made and a failure is added.
    for (int x = r.Left; x < r.Right; ++x) {
        if (ValueAtPoint(*c, x, y) == value) {
            ClickAt(surface, x, y);
            return;
        }
    }
    ADD_FAILURE() << "no point of " << name << " takes " << value;
}

void ProgramFixture::ClickSpin(TSkin* surface, std::string_view name, bool up)
{
    ASSERT_NE(surface, nullptr);
    const TSkinButton* c = surface->FindControl(name);
    ASSERT_NE(c, nullptr) << name;
    // The same integer-centre rule as Click, on the zone of the chosen arrow.
    const SkinRect& r = (up ? c->SpinUpZone : c->SpinDownZone).Bounds;
    ClickAt(surface, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

QString ProgramFixture::CaptionOf(TSkin* surface, std::string_view name)
{
    const TSkinButton* c = surface == nullptr ? nullptr : surface->FindControl(name);
    // A missing surface or control yields a marker text naming the control rather than a failed
    // assertion, so a comparison's message shows which name was not found. The view is copied by
    // length because it need not end in a NUL.
    return c == nullptr ? QStringLiteral("<no control %1>").arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))
                        : c->Caption;
}

} // namespace halcyrix::test
