#include "dialogs/setup_dialog.h"

#include "dialogs/dialog_names.h"
#include "dialogs/macro_name_validator.h"
#include "macros/key_table.h"
#include "macros/slot_display_text.h"
#include "skin/skin.h"
#include "skin/skin_focus.h"
#include "skin/skin_image_view.h"
#include "skin/spoken_notice.h"
#include "texts/interface_language.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QToolTip>

#include <algorithm>

namespace halcyrix {

namespace {

constexpr int kTitleCaptions[] = {19, 18, 17, 54};
constexpr int kVkTab = 0x09;
constexpr int kVkEscape = 0x1B;
constexpr int kNamePasteUnits = 1024;
// Said where the name is typed when a paste held line breaks and the like.
constexpr std::array<const char*, 3> kControlsLeftOut{
    "Line breaks, tabs and other control characters cannot be part of a name; they were left out.",
    "名称中不能包含换行、制表符等控制字符，已将其略去。",
    "名稱中不能包含換行、定位字元等控制字元，已將其略去。"};
// A key that has no number in the macro file and so cannot be recorded or assigned.
constexpr std::array<const char*, 3> kKeyCannotBeUsed{"The key “%1” cannot be used.",
                                                      "按键“%1”无法使用。", "按鍵「%1」無法使用。"};
const std::vector<std::string_view> kEndingNames{"OK", "BUTTON_OK", "Cancel", "BUTTON_CANCEL", "Exit", "BUTTON_EXIT"};

void SetUpNumberField(QLineEdit& field)
{
    field.setAlignment(Qt::AlignCenter);
    field.setFrame(false);
    field.setMaxLength(3);
    field.setContextMenuPolicy(Qt::NoContextMenu);  // no clipboard commands
    field.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &field));
}

} // namespace

TFormSetup::TFormSetup(Environment environment, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::FramelessWindowHint | Qt::Dialog), env_(std::move(environment)),
      mainWindow_(mainWindow), imageMain_(new SkinImageView(this)),
      capture_([this](int vk, int flags, const QString& keyName) { return OnHookedKey(vk, flags, keyName); })
{
    imageMain_->move(0, 0);
    for (QWidget* w : {static_cast<QWidget*>(&speedField_), static_cast<QWidget*>(&repeatField_),
                       static_cast<QWidget*>(&keyField_), static_cast<QWidget*>(&macroList_),
                       static_cast<QWidget*>(&nameEditor_), static_cast<QWidget*>(&eventList_)}) {
        w->setParent(this);
        w->hide();
    }
    for (QLineEdit* field : {&speedField_, &repeatField_, static_cast<QLineEdit*>(&keyField_)}) {
        SetUpNumberField(*field);
        field->setReadOnly(true);
    }
    keyField_.setValidator(nullptr);
    keyField_.setMaxLength(32);
    connect(&speedField_, &QLineEdit::textChanged, this, [this] { ClampNumberField(speedField_); });
    connect(&repeatField_, &QLineEdit::textChanged, this, [this] { ClampNumberField(repeatField_); });

    macroList_.setFrameShape(QFrame::NoFrame);
    macroList_.setUniformItemSizes(true);
    // A click reloads the macro even when it was already chosen; arrow keys,
    // Home and End, type-ahead and a press dragged to another row choose
    // another without a click.
    connect(&macroList_, &QListWidget::itemClicked, this, [this] { ReloadFromSelection(); });
    connect(&macroList_, &QListWidget::itemSelectionChanged, this, &TFormSetup::MacroSelectionChanged);
    nameEditor_.setFrame(false);
    // The validator cuts a name to 15 units at a whole character; the
    // editor's own limit would cut a pasted one inside a character first.
    nameEditor_.setMaxLength(kNamePasteUnits);
    nameEditor_.setValidator(new MacroNameValidator([this] { TellControlsLeftOut(); }, &nameEditor_));
    nameEditor_.installEventFilter(this);
    eventList_.setFrameShape(QFrame::NoFrame);
    eventList_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    eventList_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&eventList_, &QListWidget::customContextMenuRequested, this, &TFormSetup::OpenEditMenu);
    BuildEditMenu();

    connect(qApp, &QGuiApplication::applicationStateChanged, this, &TFormSetup::ApplicationStateChanged);
}

TFormSetup::~TFormSetup() { capture_.SetInstalled(false); }

QString TFormSetup::Caption(int index) const
{
    return env_.Language != nullptr ? env_.Language->Text(index) : QString();
}

QString TFormSetup::OwnText(const std::array<const char*, 3>& texts) const
{
    const int language = env_.Language != nullptr ? static_cast<int>(env_.Language->Current()) : 0;
    return QString::fromUtf8(texts[static_cast<std::size_t>(std::clamp(language, 0, 2))]);
}

int TFormSetup::RunSetupDialog(int kind, const QString& skinFile, ButtonSlot& slot)
{
    if (isVisible() || kind < ComboKey || kind > MacroManager)
        return 2;  // one dialog at a time
    // 1-2. The kind and the working copy; the mouse-button menu is the click dialog's.
    kind_ = kind;
    working_ = slot;
    buttonMenu_.clear();
    // 3. A fresh surface; a missing skin file gives an empty one.
    surface_.reset();
    surface_ = std::make_unique<TSkin>(env_.SkinFolder, skinFile, 0, 0, this, imageMain_,
                                       [this](TSkin& s, TSkinButton& c) { Callback(s, c); });
    // 4-5. Placement, then every native control hidden until placed.
    PlaceForm();
    for (QWidget* w : {static_cast<QWidget*>(&speedField_), static_cast<QWidget*>(&repeatField_),
                       static_cast<QWidget*>(&keyField_), static_cast<QWidget*>(&macroList_),
                       static_cast<QWidget*>(&nameEditor_), static_cast<QWidget*>(&eventList_)})
        w->hide();
    // 6. The kind's own set-up.
    if (kind == MacroManager)
        SetupManager();
    else
        SetupKeyDialog();
    // 7. Controls above the picture; no key capture yet.
    imageMain_->lower();
    SetKeyboardHook(false, true);
    // 8-9. The library and the working slot into the controls.
    if (kind == MacroManager) {
        OpenManagerLibrary();
        FillFromWorkingSlot();
    } else {
        FillKeyDialog();
    }
    // 10. The key dialogs take keys at once.
    if (kind == ComboKey || kind == KeyboardKey)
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
    if (keyField_.isHidden())  // the key dialogs start in their key field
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
    if (kind_ < ComboKey || kind_ > MacroManager || !surface_)
        return;
    // What task switchers and screen readers name the window: the title it shows.
    setWindowTitle(Caption(kTitleCaptions[kind_]));
    ApplyLabels();
    if (kind_ == MacroManager)
        ApplyManagerMenuCaptions();
    else
        ApplyKeyDialogLabels();
    if (env_.Language != nullptr)
        NameDialogControls(*this, *env_.Language);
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
    s.SetLabel("BUTTON_Start_Record", Caption(recording_ ? 70 : 69), 0, 10, kWhite, false, false, own);
}

void TFormSetup::Callback(TSkin&, TSkinButton& control)
{
    const int ending = IndexOfName(control.Name, kEndingNames);
    if (ending >= 0) {
        bool committed = false;
        if (ending <= 1)
            committed = kind_ == MacroManager ? CommitManager() : CommitKeyDialog();
        if (ending <= 1 && kind_ == MacroManager)
            SaveLibrary();  // OK saves the library, whatever the commit did
        EndDialog(committed ? 1 : 2);
        return;
    }
    if (kind_ == MacroManager)
        ManagerCallback(control);
    else
        KeyDialogCallback(control);
}

void TFormSetup::EndDialog(int result)
{
    SetKeyboardHook(false, true);
    if (recording_) {
        // A recording ends with the dialog and is not committed.
        recording_ = false;
        insertPosition_ = -1;
    }
    nameEditor_.hide();
    if (kind_ == MacroManager)
        EnableManager(true);
    done(result);
}

void TFormSetup::reject()
{
    if (isVisible())
        EndDialog(2);
}

void TFormSetup::SetKeyboardHook(bool on, bool remember)
{
    // No key at all, not the "no virtual key" 0 of an unnumbered key, whose
    // first press would otherwise pass for a repeat.
    lastVk_ = -1;
    lastFlags_ = 0;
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
    // 1-3. Where the key goes, and only the flags that matter.
    const bool active = QApplication::activeWindow() == this;
    const bool keyField = keyField_.isVisible() && keyField_.hasFocus();
    flags &= KeyCapture::kExtendedFlag | KeyCapture::kKeyUpFlag;
    // Worked by the keyboard, Tab leaves the key field and Esc ends a
    // recording begun from the keyboard; with the mouse both are keys like any other.
    if (active && keyField && vk == kVkTab && KeyboardMode(*this))
        return false;
    if (active && recording_ && escapeStops_ && vk == kVkEscape) {
        if ((flags & KeyCapture::kKeyUpFlag) == 0)
            StopRecording();
        return true;
    }
    // 4-5. A held key repeats its press; only the first one counts.
    if (vk != lastVk_ || flags != lastFlags_) {
        lastVk_ = vk;
        lastFlags_ = flags;
        const bool press = (flags & KeyCapture::kKeyUpFlag) == 0;
        // 6-9. A key the program numbers goes into the key field or the recording.
        const KeyInfo key = KeyOfVirtualKey(vk, (flags & KeyCapture::kExtendedFlag) != 0);
        if (key.Code != 0) {
            const QString name = KeyNameText(key.Code);  // in the user's layout
            if (keyField) {
                if (press) {
                    keyField_.setText(name);
                    keyField_.setProperty("tag", key.Code);
                    // A screen reader leaves a read-only field's new text unsaid.
                    SpeakNotice(*this, name);
                }
            } else if (recording_ && TakesRecordedKey(key.Code, press)) {
                RecordKey(name, key.Code, press);
            }
        } else if (press && active && (keyField || recording_)) {
            RefuseKey(keyName);
        }
    }
    // 10. Swallowed only when the dialog is active and takes the key.
    return active && (keyField || recording_);
}

bool TFormSetup::TakesRecordedKey(int code, bool press)
{
    // A release whose press the recording never saw (the key that began it,
    // or one the window manager took for itself) would be sent to the mouse
    // as a key going up that never went down.
    if (press) {
        pressedInRecording_.insert(code);
        return true;
    }
    return pressedInRecording_.erase(code) > 0;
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

void TFormSetup::TellControlsLeftOut()
{
    const QString text = OwnText(kControlsLeftOut);
    controlsLeftOutTold_ = text;
    QToolTip::showText(nameEditor_.mapToGlobal(QPoint(0, nameEditor_.height())), text, &nameEditor_);
}

void TFormSetup::ClampNumberField(QLineEdit& field)
{
    const int min = &field == &speedField_ ? 2 : repeatMin_;
    const int max = &field == &speedField_ ? 255 : repeatMax_;
    bool number = false;
    const int value = field.text().toInt(&number);
    if (!number)
        return;  // an empty field counts as the minimum and stays empty
    if (value < min)
        field.setText(QString::number(min));
    else if (value > max)
        field.setText(QString::number(max));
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

bool TFormSetup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &nameEditor_ && event->type() == QEvent::KeyPress && nameEditor_.isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            FinishNaming(key != Qt::Key_Escape);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace halcyrix
