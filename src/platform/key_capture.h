#pragma once

#include <QObject>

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

    // vk is 0 for a key the program has no virtual key for; true swallows the key.
    using Handler = std::function<bool(int vk, int flags)>;

    explicit KeyCapture(Handler handler, QObject* parent = nullptr);
    ~KeyCapture() override;
    KeyCapture(const KeyCapture&) = delete;
    KeyCapture& operator=(const KeyCapture&) = delete;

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
