#include "dialogs/setup_dialog.h"

#include "dialogs/dialog_names.h"
#include "macros/key_table.h"
#include "skin/skin.h"
#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"
#include "texts/interface_language.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

namespace halcyrix {

namespace {

constexpr int kTitleCaptions[] = {19, 18, 17, 54};
// A key that has no number in the macro file and so cannot be recorded or assigned.
constexpr std::array<const char*, 3> kKeyCannotBeUsed{"The key “%1” cannot be used.",
                                                      "按键“%1”无法使用。", "按鍵「%1」無法使用。"};
const std::vector<std::string_view> kEndingNames{"OK", "BUTTON_OK", "Cancel", "BUTTON_CANCEL", "Exit", "BUTTON_EXIT"};

} // namespace

TFormSetup::TFormSetup(Environment environment, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::FramelessWindowHint | Qt::Dialog), env_(std::move(environment)),
      mainWindow_(mainWindow), imageMain_(new SkinImageView(this)), keyDialog_(*this), manager_(*this),
      capture_([this](int vk, int flags, const QString& keyName) { return OnHookedKey(vk, flags, keyName); })
{
    imageMain_->move(0, 0);
    for (QWidget* w : NativeControls()) {
        w->setParent(this);
        w->hide();
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TFormSetup::ApplicationStateChanged);
}

TFormSetup::~TFormSetup() { capture_.SetInstalled(false); }

std::array<QWidget*, 6> TFormSetup::NativeControls()
{
    return {&keyDialog_.SpeedField(), &repeatField_,          &keyDialog_.KeyField(),
            &manager_.MacroList(),    &manager_.NameEditor(), &manager_.EventList()};
}

QString TFormSetup::Caption(int index) const
{
    return env_.Language != nullptr ? env_.Language->Text(index) : QString();
}

QString TFormSetup::OwnText(const std::array<const char*, 3>& texts) const
{
    const int language = env_.Language != nullptr ? static_cast<int>(env_.Language->Current()) : 0;
    return QString::fromUtf8(texts[static_cast<std::size_t>(std::clamp(language, 0, 2))]);
}

int TFormSetup::ShowMessage(const QString& skinFile, const QString& text)
{
    return env_.MessageBox ? env_.MessageBox(skinFile, text, {}, {}) : 0;
}

void TFormSetup::FocusControl(std::string_view name)
{
    imageMain_->setFocus(Qt::OtherFocusReason);
    surface_->SetKeyFocus(name);
}

int TFormSetup::RunSetupDialog(int kind, const QString& skinFile, ButtonSlot& slot)
{
    if (isVisible() || kind < ComboKey || kind > MacroManager)
        return 2;  // one dialog at a time
    // 1-2. The kind and the working copy; the mouse-button menu is the click dialog's.
    kind_ = kind;
    part_ = kind == MacroManager ? static_cast<SetupPart*>(&manager_) : &keyDialog_;
    working_ = slot;
    keyDialog_.ButtonMenu().clear();
    // 3. A fresh surface; a missing skin file gives an empty one.
    surface_.reset();
    surface_ = std::make_unique<TSkin>(env_.SkinFolder, skinFile, 0, 0, this, imageMain_,
                                       [this](TSkin&, TSkinButton& c) { Callback(c); });
    // 4-5. Placement, then every native control hidden until placed.
    PlaceForm();
    for (QWidget* w : NativeControls())
        w->hide();
    // 6. The kind's own set-up.
    part_->Setup(kind);
    // 7. Controls above the picture; no key capture yet.
    imageMain_->lower();
    SetKeyboardHook(false, true);
    // 8-9. The working slot (and the manager's library) into the controls.
    part_->Fill();
    // 10. The key dialogs with a key field take keys at once.
    if (part_->CapturesAtOnce())
        SetKeyboardHook(true, true);
    // 11-12. Labels and title, then the modal run.
    ApplyCaptions();
    FocusDefault();
    const int result = exec();
    if (result == 1)
        slot = working_;
    SetKeyboardHook(false, true);
    surface_.reset();
    kind_ = -1;
    part_ = nullptr;
    // The window the dialog came from takes the keyboard and the clicks back,
    // also where no window manager hands them on.
    if (mainWindow_ != nullptr && mainWindow_->isVisible())
        mainWindow_->activateWindow();
    return result == 1 ? 1 : 2;
}

void TFormSetup::CancelDialog()
{
    if (isVisible())
        EndDialog(2);
}

void TFormSetup::FocusDefault()
{
    InheritKeyboardMode(*this, mainWindow_);
    if (!part_->StartsInField())
        FocusFirstOf(*imageMain_, {"OK", "BUTTON_OK"});
}

bool TFormSetup::focusNextPrevChild(bool next) { return MoveKeyboardFocus(*this, next); }

void TFormSetup::PlaceForm()
{
    const QSize size = imageMain_->size();
    setFixedSize(size);
    if (mainWindow_ != nullptr) {
        const QRect main = mainWindow_->frameGeometry();
        const SkinPoint start = surface_->StartPoint();
        const int left = start.X >= 0 ? main.left() + start.X : main.left() + (main.width() - size.width()) / 2;
        const int top = start.Y >= 0 ? main.top() + start.Y : main.top() + (main.height() - size.height()) / 2;
        move(left, top);
    }
    surface_->ApplyWindowShape(kWhite);
}

void TFormSetup::PlaceOn(QWidget& widget, std::string_view controlName)
{
    TSkinButton* c = surface_->FindControl(controlName);
    if (c == nullptr)
        return;
    const SkinRect& r = c->MainZone.Bounds;
    widget.setGeometry(r.Left, r.Top, r.Width(), r.Height());
    widget.show();
    widget.raise();
    c->Visible = false;
    // The native control wears the colours of the skin control it covers.
    QPalette palette = widget.palette();
    const QColor under = QColorOf(surface_->LookPixel(Look::Normal, r.Left + r.Width() / 2, r.Top + r.Height() / 2));
    palette.setColor(QPalette::Base, c->BackColour == kWhite ? under : QColorOf(c->BackColour));
    palette.setColor(QPalette::Text, c->BackColour == kWhite ? QColor(Qt::white) : QColorOf(c->TextColour));
    widget.setPalette(palette);
}

void TFormSetup::ApplyCaptions()
{
    if (part_ == nullptr || !surface_)
        return;
    // What task switchers and screen readers name the window: the title it shows.
    setWindowTitle(Caption(kTitleCaptions[kind_]));
    ApplyLabels();
    part_->ApplyLabels();
    if (env_.Language != nullptr) {
        NameCloseControl(*surface_, *env_.Language);
        part_->NameControls(*env_.Language);
    }
    surface_->PaintAll();
}

void TFormSetup::ApplyLabels()
{
    TSkin& s = *surface_;
    const SkinRect own{};
    const long long unchanged = -1;
    s.SetLabel("Caption Title", Caption(kTitleCaptions[kind_]), 0, 14, kAccentColour, true, false, own);
    s.SetLabel("Caption Single Key", Caption(107), -1, 8, unchanged, true, false, own);
    s.SetLabel("Caption Macro Select", Caption(108), 0, 8, unchanged, true, false, own);
    s.SetLabel("Caption Key Sequence", Caption(109), 0, 8, unchanged, true, false, own);
    s.SetLabel("Btn Caption", Caption(137), 1, 8, kWhite, true, false, own);
    s.SetLabel("Repeat Caption", Caption(138), 1, 8, kWhite, true, false, own);
    s.SetLabel("Repeat Hint Caption", Caption(139), 0, 8, kWhite, true, true, own);
    for (const std::string_view ok : {"OK", "BUTTON_OK"})
        s.SetLabel(ok, Caption(85), 0, 10, kWhite, false, false, own);
    for (const std::string_view cancel : {"Cancel", "BUTTON_CANCEL"})
        s.SetLabel(cancel, Caption(86), 0, 10, kWhite, false, false, own);
    s.SetLabel("BUTTON_New", Caption(72), 0, 10, kWhite, false, false, own);
    s.SetLabel("BUTTON_Delete", Caption(73), 0, 10, kWhite, false, false, own);
    s.SetLabel("BUTTON_Start_Record", Caption(manager_.Recording() ? 70 : 69), 0, 10, kWhite, false, false, own);
}

void TFormSetup::Callback(TSkinButton& control)
{
    const int ending = IndexOfName(control.Name, kEndingNames);
    if (ending < 0) {
        part_->Clicked(control);
        return;
    }
    const bool committed = ending <= 1 && part_->Accept();
    EndDialog(committed ? 1 : 2);
}

void TFormSetup::EndDialog(int result)
{
    SetKeyboardHook(false, true);
    part_->End();
    done(result);
}

void TFormSetup::reject()
{
    if (isVisible())
        EndDialog(2);
}

void TFormSetup::SetKeyboardHook(bool on, bool remember)
{
    heldKeys_.Forget();
    if (remember)
        hookWanted_ = on;
    capture_.SetInstalled(on);
}

void TFormSetup::ApplicationStateChanged(Qt::ApplicationState state)
{
    // Keys typed into another application are none of the dialog's business.
    SetKeyboardHook(state == Qt::ApplicationActive && hookWanted_, false);
}

bool TFormSetup::OnHookedKey(int vk, int flags, const QString& keyName)
{
    // Where the key goes, and only the flags that matter.
    const bool active = QApplication::activeWindow() == this;
    flags &= KeyCapture::kExtendedFlag | KeyCapture::kKeyUpFlag;
    const bool press = (flags & KeyCapture::kKeyUpFlag) == 0;
    if (active && part_ != nullptr) {
        if (const std::optional<bool> own = part_->OwnKey(vk, press))
            return *own;
    }
    // A held key repeats its press; only the first one counts. A key the
    // program numbers goes into the key field or the recording.
    if (heldKeys_.Counts(vk, flags) && part_ != nullptr && part_->TakesKeys()) {
        const KeyInfo key = KeyOfVirtualKey(vk, (flags & KeyCapture::kExtendedFlag) != 0);
        if (part_->TakeKey(key.Code, press) && active)
            RefuseKey(keyName);
    }
    // Swallowed only when the dialog is active and takes the key.
    return active && part_ != nullptr && part_->TakesKeys();
}

void TFormSetup::RefuseKey(const QString& keyName)
{
    if (refusing_ || !env_.MessageBox)
        return;
    refusing_ = true;
    // The box runs a loop of its own: not inside the key's delivery.
    QMetaObject::invokeMethod(
        this,
        [this, keyName] {
            const QString name = keyName.isEmpty() ? QStringLiteral("?") : keyName;
            if (isVisible()) {
                // Keys that close the box are the box's, not the recording's.
                SetKeyboardHook(false, false);
                env_.MessageBox(QStringLiteral("skin_message_hint.ini"), OwnText(kKeyCannotBeUsed).arg(name), {}, {});
                SetKeyboardHook(hookWanted_ && QGuiApplication::applicationState() == Qt::ApplicationActive, false);
            }
            refusing_ = false;
        },
        Qt::QueuedConnection);
}

void TFormSetup::keyPressEvent(QKeyEvent* event)
{
    // Esc ends the dialog as Cancel does; Enter presses only the control
    // the keyboard is on, never a default one.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace halcyrix
