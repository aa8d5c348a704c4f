/*
 * Runs the Qt event loop in slices of up to 5 ms until the condition holds or the time is up, then
 * checks the condition once more.
 */
#include "support/event_loop.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace halcyrix::test {

bool PumpUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return condition();
}

} // namespace halcyrix::test
