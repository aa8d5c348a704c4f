#pragma once

#include <QObject>
#include <QString>

class QKeyEvent;

#include <functional>

namespace halcyrix {

// The program's stand-in for a low-level keyboard hook: while installed it
// sees every key press and release that reaches any window of the program,
// before any widget does, as a Windows virtual key with the hook's flags, and
// swallows the key when the handler says so.
class KeyCapture : public QObject {
    Q_OBJECT

public:
    static constexpr int kExtendedFlag = 0x01;
    static constexpr int kKeyUpFlag = 0x80;

    // vk is 0 for a key the program has no virtual key for; keyName is what
    // the user would call the key (see KeyNameOf); true swallows the key.
    using Handler = std::function<bool(int vk, int flags, const QString& keyName)>;

    explicit KeyCapture(Handler handler, QObject* parent = nullptr);
    ~KeyCapture() override;
    KeyCapture(const KeyCapture&) = delete;
    KeyCapture& operator=(const KeyCapture&) = delete;

    // The name of a key for a message about it: the character it types in
    // the current layout where it types one, then its English name, so the
    // ISO key on a German keyboard is "< (102nd key)" and Henkan "Henkan".
    static QString KeyNameOf(const QKeyEvent& key);

    void SetInstalled(bool on);
    bool Installed() const { return installed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
    bool installed_ = false;
    bool lastSwallowed_ = false;
};

} // namespace halcyrix
