/*
 * Turns fuzz bytes into the two kinds of active-window input the program reads: the argument list
 * of a call from the KWin script, and a stream of wlroots toplevel events. FuzzKWinCall splits the
 * bytes at 0xFF into at most eight values, builds each with ValueOf from a type byte and its
 * payload, and hands the list to KWinWindowOf. FuzzToplevelEvents drives one ToplevelTracker
 * through three-byte events and asks for the active window's app id after each one. Results go
 * into a volatile so that the reads are kept.
 */
#include "fuzz/focus_fuzz.h"

#include "focus/kwin_script.h"
#include "focus/toplevel_tracker.h"

#include <QByteArray>
#include <QVariant>

#include <cstring>
#include <vector>

namespace halcyrix::test {

namespace {

// One D-Bus value of the kinds KWin may send, from a type byte and payload.
QVariant ValueOf(std::span<const std::uint8_t> bytes)
{
    // Without this check, size() - 1 would wrap for an empty span; an empty value becomes an
    // invalid QVariant.
    if (bytes.empty())
        return {};
    const QByteArray payload(reinterpret_cast<const char*>(bytes.data()) + 1, static_cast<qsizetype>(bytes.size() - 1));
    std::int64_t number = 0;
    // At most eight payload bytes are copied, and a shorter payload leaves the high bytes zero: on
    // a little-endian host, payload 92 10 00 00 gives 0x1092, which is 4242.
    std::memcpy(&number, payload.constData(), std::min<std::size_t>(payload.size(), sizeof number));
    // The type byte modulo 7 picks the kind; 6 falls to the default, a qulonglong.
    switch (bytes[0] % 7) {
    case 0:
        return static_cast<int>(number);
    case 1:
        return static_cast<uint>(number);
    case 2:
        return static_cast<qlonglong>(number);
    case 3: {
        double real = 0;
        // The same 64 bits are reinterpreted as a double, so NaN and infinity patterns reach the
        // reader too.
        std::memcpy(&real, &number, sizeof real);
        return real;
    }
    case 4:
        return QString::fromUtf8(payload);
    case 5:
        return payload;
    default:
        return QVariant::fromValue(static_cast<qulonglong>(number));
    }
}

} // namespace

void FuzzKWinCall(std::span<const std::uint8_t> bytes)
{
    QVariantList arguments;
    std::size_t start = 0;
    // The loop runs one step past the end so that the last value, after the final 0xFF, is taken
    // as well. Adjacent separators, or a trailing 0xFF, yield empty spans and so invalid values.
    for (std::size_t i = 0; i <= bytes.size() && arguments.size() < 8; ++i) {
        if (i == bytes.size() || bytes[i] == 0xFF) {
            arguments << ValueOf(bytes.subspan(start, i - start));
            start = i + 1;
        }
    }
    if (const auto window = KWinWindowOf(arguments)) {
        volatile qsizetype sink = window->ResourceClass.size() + window->DesktopFileName.size();
        (void)sink;
    }
}

void FuzzToplevelEvents(std::span<const std::uint8_t> bytes)
{
    ToplevelTracker tracker;
    // One or two bytes left over after the last full triple are ignored.
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
        // Keys are limited to 0..7, so events keep landing on the same few windows.
        const ToplevelTracker::Key window = bytes[i + 1] % 8;
        const std::uint8_t value = bytes[i + 2];
        switch (bytes[i] % 5) {
        case 0:
            tracker.Add(window);
            break;
        case 1:
            // The app id is `value` copies of a letter chosen by the window: window 1 with value
            // 10 gives "bbbbbbbbbb".
            tracker.SetAppId(window, QString(value, QLatin1Char('a' + window)));
            break;
        case 2: {
            // This builds value % 4 entries, each equal to value / 4: value 9 gives one entry of
            // 2.
            const std::vector<std::uint32_t> states(value % 4, value / 4);
            tracker.SetActivated(window, HasActivatedState(states));
            break;
        }
        case 3:
            tracker.Done(window);
            break;
        default:
            tracker.Remove(window);
            break;
        }
        if (const auto active = tracker.Active()) {
            volatile qsizetype sink = tracker.AppIdOf(*active).size();
            (void)sink;
        }
    }
}

} // namespace halcyrix::test
