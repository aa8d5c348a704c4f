#pragma once

// The program built from its parts on an in-process controller, with the
// shipped skin, driven by clicks on its skinned controls; its dialogs are
// answered by the test.

#include "pages/user_dialogs.h"
#include "program/program.h"
#include "support/device_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace halcyrix::test {

// Dialogs whose answers the test sets and whose questions it reads.
class FakeDialogs final : public UserDialogs {
public:
    struct Message {
        QString SkinFile, Text, Title, Note;
    };
    struct SetupDialog {
        int Kind;
        QString SkinFile;
        ButtonSlot Slot;  // as the dialog was opened on it
    };

    std::optional<QColor> ChooseColour(const QColor& initial) override;
    QString OpenProfileFile(const QString&) override { return openFile; }
    QString SaveProfileFile(const QString&) override { return saveFile; }
    QString ChooseProgram(const QString& folder, const QString& title) override;
    int ShowMessage(const QString& skinFile, const QString& text, const QString& title, const QString& note) override;
    int RunSetupDialog(int kind, const QString& skinFile, ButtonSlot& slot) override;

    std::optional<QColor> colour;  // the colour chosen; none: cancelled
    std::vector<QColor> colourShown;
    QString openFile, saveFile;
    QString programFile;  // the program chosen; empty: cancelled
    struct ProgramDialog {
        QString Folder, Title;
    };
    std::vector<ProgramDialog> programDialogs;
    int messageAnswer = 2;
    std::vector<Message> messages;
    // Edits the working slot and answers 1 (OK) or 2; unset, every dialog is cancelled.
    std::function<int(ButtonSlot&)> setupAnswer;
    // Or hands the dialog to the program's own dialogs.
    std::function<int(int kind, const QString& skinFile, ButtonSlot& slot)> setupForward;
    std::vector<SetupDialog> setupDialogs;
};

class ProgramFixture : public testing::Test {
protected:
    ProgramFixture();
    ~ProgramFixture() override;

    void Start(StartMode mode = StartMode::Normal);
    VirtualReceiver& Plug();

    // A click on a control of a surface, as the mouse makes it.
    static void Click(TSkin* surface, std::string_view name);
    // A click at a point of a surface's image.
    static void ClickAt(TSkin* surface, int x, int y);
    // A click on the slider's track where it takes `value`.
    static void ClickSlider(TSkin* surface, std::string_view name, int value);
    // A click on a spin box's up or down arrow.
    static void ClickSpin(TSkin* surface, std::string_view name, bool up);
    static QString CaptionOf(TSkin* surface, std::string_view name);
    // A click on the frame's control that starts an Apply (Apply, OK, Reset),
    // then events until the Apply has ended; whether it ended within `ms`.
    [[nodiscard]] bool ApplyAndWait(std::string_view control = "BUTTON_APPLY", int ms = 3000);

    TSkin* Frame() const { return app->Pages.Frame(); }
    TSkin* Page(int page) const { return app->Pages.Page(page); }
    ProfileRecord& Shown() const { return app->State.Profiles.Active(); }

    TempDir dir;
    ProgramSetup setup;
    InProcessHidController controller;
    FakeDesktop desktop;
    FakeDialogs dialogs;
    std::unique_ptr<Program> app;
    bool desktopHasTray = true;  // whatever the test display has
    std::vector<QString> warnings;
};

} // namespace halcyrix::test
