// halcyrix-virtual-mouse: a receiver and mouse in software. It offers itself
// on a local socket in the folder HALCYRIX_VIRTUAL_DEVICE_DIR names, where
// halcyrix-mouse and halcyrix-mousectl find it like a plugged-in receiver.
// Commands on standard input play the person holding the mouse.

#include "device/receiver_identity.h"
#include "platform/quit_on_signals.h"
#include "platform/private_folder.h"
#include "hid/virtual_device_protocol.h"
#include "virtualmouse/virtual_mouse_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using namespace halcyrix;

// Shown both as the --help description and after an unknown command, so it has to match what Run
// accepts.
constexpr char kCommandHelp[] =
    "Commands on standard input:\n"
    "  battery N     send a raw battery sample N (0..255)\n"
    "  charging      start charging (reports every second)\n"
    "  charged       charging finished\n"
    "  cpi           press the CPI button (next level)\n"
    "  drop N        drop the answers to the next N commands (-1: all)\n"
    "  latency MS    answer after MS milliseconds\n"
    "  confirm on|off  confirm written configurations or not\n"
    "  report B0 B1  send any input report 5 (two hexadecimal bytes), also one\n"
    "                no real mouse sends\n"
    "  state         print what the mouse holds\n"
    "  unplug        pull the receiver out and exit\n";

// The environment variable wins, then a subfolder of XDG_RUNTIME_DIR, then a /tmp folder carrying
// the user id, which keeps each user's folder apart. The --dir option overrides all three.
QString DefaultFolder()
{
    const QByteArray fromEnv = qgetenv(kVirtualDeviceDirVariable);
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QString::fromLocal8Bit(runtime) + "/halcyrix-virtual-devices";
    return QStringLiteral("/tmp/halcyrix-virtual-devices-%1").arg(::getuid());
}

// Buttons and levels are numbered from 1 here, though the firmware indexes them from 0. The light
// and breathing bytes are printed in hexadecimal.
void PrintState(const MouseFirmware& mouse, QTextStream& out)
{
    out << "report rate code " << mouse.ReportRate() << ", light " << Qt::hex << mouse.LightByte() << ", breathing "
        << mouse.BreathingByte() << Qt::dec << ", current CPI level " << mouse.CurrentLevel() + 1 << "\n";
    for (std::size_t j = 0; j < mouse.Buttons().size(); ++j) {
        const FirmwareButton& b = mouse.Buttons()[j];
        out << "  button " << j + 1 << ": ";
        if (b.kind == FirmwareButton::Kind::SingleKey)
            out << "key " << Qt::hex << b.singleKey << Qt::dec;
        else if (b.kind == FirmwareButton::Kind::Sequence)
            out << b.eventCount << " events";
        else
            out << "none";
        out << "\n";
    }
    for (std::size_t k = 0; k < mouse.Levels().size(); ++k) {
        const FirmwareLevel& l = mouse.Levels()[k];
        out << "  level " << k + 1 << ": colour " << l.red << "," << l.green << "," << l.blue << " cpi code "
            << l.cpiCode << "\n";
    }
    out.flush();
}

// Turns lines on standard input into stimuli on the receiver. It runs on the event loop through a
// notifier on the input descriptor and a timer that repeats the charging report.
class Console : public QObject {
public:
    Console(VirtualReceiver& receiver, VirtualMouseServer& server, QTextStream& out)
        : receiver_(receiver), server_(server), out_(out), input_(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&input_, &QSocketNotifier::activated, this, &Console::ReadLine);
        // Once charging starts, a charging report goes out every second until "charged" stops the
        // timer.
        chargingTimer_.setInterval(1000);
        connect(&chargingTimer_, &QTimer::timeout, this,
                [this] { receiver_.SendInputReport(receiver_.Firmware().Charging()); });
    }

private:
    void ReadLine()
    {
        // Read what is there ourselves: stdio would buffer further lines
        // where the notifier cannot see them.
        char chunk[512];
        // One read per notification. It may hold several lines or only part of one, which is why
        // the remainder waits in pending_.
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            input_.setEnabled(false);  // end of input: keep running until told or killed
            return;
        }
        pending_.append(chunk, n);
        // Runs each complete line. The text after the last newline stays in pending_ for the next
        // read.
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QByteArray line = pending_.left(end);
            pending_.remove(0, end + 1);
            // simplified collapses runs of whitespace, so "battery   12" splits into two words.
            Run(QString::fromLocal8Bit(line).simplified().split(' ', Qt::SkipEmptyParts));
        }
        // A line that reaches past 4096 bytes without a newline is thrown away, so the buffer
        // stays bounded.
        if (pending_.size() > 4096)
            pending_.clear();
    }

    void Run(const QStringList& words)
    {
        if (words.isEmpty())
            return;
        const QString& command = words[0];
        // ok is true only when a second word exists and parses as a decimal integer. value is 0
        // when there is no second word.
        bool ok = words.size() > 1;
        const int value = ok ? words[1].toInt(&ok) : 0;
        MouseFirmware& mouse = receiver_.Firmware();
        // A missing or out-of-range number falls through to the unknown-command branch, e.g.
        // "battery 300" prints the help.
        if (command == "battery" && ok && value >= 0 && value <= 255) {
            receiver_.SendInputReport(mouse.BatterySample(static_cast<std::uint8_t>(value)));
        } else if (command == "charging") {
            receiver_.SendInputReport(mouse.Charging());
            // Starting a timer that is already running restarts its one-second interval.
            chargingTimer_.start();
        } else if (command == "charged") {
            chargingTimer_.stop();
            receiver_.SendInputReport(mouse.ChargingFinished());
        } else if (command == "cpi") {
            const auto report = mouse.PressCpiButton();
            receiver_.SendInputReport(report);
            // The report carries the level counted from 0; it is shown counted from 1.
            out_ << "CPI level " << report[1] + 1 << "\n";
        } else if (command == "drop" && ok) {
            // Any integer is passed on: 0 stops dropping, and any negative value drops every
            // answer.
            receiver_.DropAcknowledgements(value);
        } else if (command == "latency" && ok && value >= 0) {
            receiver_.SetAckLatency(value);
        } else if (command == "confirm" && words.size() > 1) {
            // Any word other than "on" turns confirmations off.
            mouse.SetConfirmsConfiguration(words[1] == "on");
        } else if (command == "report" && words.size() == 3) {
            bool kindOk = false, valueOk = false;
            // Both words are read as hexadecimal, e.g. "report 0a 3" sends the data bytes 0A 03 00
            // 00 00.
            const uint kind = words[1].toUInt(&kindOk, 16), byte = words[2].toUInt(&valueOk, 16);
            if (kindOk && valueOk && kind <= 0xFF && byte <= 0xFF)
                receiver_.SendInputReport({static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(byte), 0, 0, 0});
            else
                out_ << "report takes two hexadecimal bytes\n";
        } else if (command == "state") {
            PrintState(mouse, out_);
        } else if (command == "unplug" || command == "quit" || command == "exit") {
            // The server is closed before quitting, so connected programs lose the receiver.
            server_.Close();
            QCoreApplication::quit();
        } else {
            out_ << "unknown command: " << words.join(' ') << "\n" << kCommandHelp;
        }
        out_.flush();
    }

    VirtualReceiver& receiver_;
    VirtualMouseServer& server_;
    QTextStream& out_;
    QSocketNotifier input_;
    QByteArray pending_;
    QTimer chargingTimer_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("halcyrix-virtual-mouse");

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A virtual HALCYRIX receiver and mouse.\n\n") + kCommandHelp);
    parser.addHelpOption();
    // DefaultFolder is read once, here, as the default shown in --help.
    const QCommandLineOption dirOption("dir", "Folder of the device sockets (default: $HALCYRIX_VIRTUAL_DEVICE_DIR).",
                                       "folder", DefaultFolder());
    // The default socket name carries the process id, so two copies in one folder get different
    // names.
    const QCommandLineOption nameOption("name", "Socket name in that folder.", "name",
                                        QStringLiteral("receiver-%1").arg(QCoreApplication::applicationPid()));
    const QCommandLineOption vidOption("vid", "Vendor identifier, hexadecimal.", "hex",
                                       QString::number(DefaultVid, 16));
    const QCommandLineOption pidOption("pid", "Product identifier, hexadecimal.", "hex",
                                       QString::number(DefaultPid, 16));
    const QCommandLineOption latencyOption("latency", "Answer latency in milliseconds.", "ms", "1");
    const QCommandLineOption noConfirmOption("no-confirm", "Never confirm a written configuration.");
    const QCommandLineOption logOption("log", "Append every received command to this file.", "file");
    const QCommandLineOption quietOption("quiet", "Do not print received commands.");
    parser.addOptions({dirOption, nameOption, vidOption, pidOption, latencyOption, noConfirmOption, logOption,
                       quietOption});
    parser.process(app);

    bool vidOk = false, pidOk = false, latencyOk = false;
    // Read in hexadecimal, the same base the defaults are written in. The cast keeps the low 16
    // bits.
    const auto vid = static_cast<std::uint16_t>(parser.value(vidOption).toUInt(&vidOk, 16));
    const auto pid = static_cast<std::uint16_t>(parser.value(pidOption).toUInt(&pidOk, 16));
    const int latency = parser.value(latencyOption).toInt(&latencyOk);
    QTextStream err(stderr);
    // Unusable numbers end the program with status 2; the failures below, which happen at run
    // time, end it with 1.
    if (!vidOk || !pidOk || !latencyOk || latency < 0) {
        err << "halcyrix-virtual-mouse: --vid, --pid and --latency take numbers\n";
        return 2;
    }

    VirtualReceiver receiver;
    receiver.SetAckLatency(latency);
    // With --no-confirm the firmware never adds the confirmation report after a completed pass.
    receiver.Firmware().SetConfirmsConfiguration(!parser.isSet(noConfirmOption));

    QTextStream out(stdout);
    QFile log;
    // The log is appended to rather than replaced, so several runs collect in one file.
    if (parser.isSet(logOption)) {
        log.setFileName(parser.value(logOption));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            err << "halcyrix-virtual-mouse: cannot write " << log.fileName() << "\n";
            return 1;
        }
    }
    const bool quiet = parser.isSet(quietOption);
    // Each recorded command is written and flushed at once, so the log is complete even if the
    // process is killed. --quiet stops the printing but not the logging.
    QObject::connect(&receiver, &VirtualReceiver::CommandReceived, [&](const DeviceCommand& command) {
        const QByteArray line = QByteArray::fromStdString(MouseFirmware::FormatCommand(command)) + "\n";
        if (log.isOpen()) {
            log.write(line);
            log.flush();
        }
        if (!quiet) {
            out << "received " << line;
            out.flush();
        }
    });
    // Of the input reports, only confirmations are echoed to the console; the first data byte
    // tells the report's kind.
    QObject::connect(&receiver, &VirtualReceiver::InputReportReady, [&](const QByteArray& data) {
        if (!quiet && !data.isEmpty() && static_cast<std::uint8_t>(data[0]) == kReportConfirmed) {
            out << "configuration confirmed\n";
            out.flush();
        }
    });

    const QString folder = parser.value(dirOption);
    // The folder must pass CheckPrivateFolder before a socket is made in it. A non-empty string
    // holds the reason it failed.
    if (const std::string problem = CheckPrivateFolder(folder.toStdString(), true); !problem.empty()) {
        err << "halcyrix-virtual-mouse: " << QString::fromStdString(problem) << "\n";
        return 1;
    }
    VirtualMouseServer server(receiver, vid, pid);
    QObject::connect(&server, &VirtualMouseServer::HeldChanged, [&](bool held) {
        if (!quiet) {
            out << (held ? "held by a program\n" : "released\n");
            out.flush();
        }
    });
    QObject::connect(&server, &VirtualMouseServer::OpenDenied, [&] {
        if (!quiet) {
            out << "denied a second program\n";
            out.flush();
        }
    });
    // The socket path is folder/name.sock, e.g. receiver-1234.sock for the default name in process
    // 1234.
    const QString socketPath = QDir(folder).filePath(parser.value(nameOption) + ".sock");
    QString error;
    if (!server.Listen(socketPath, error)) {
        err << "halcyrix-virtual-mouse: cannot listen on " << socketPath << ": " << error << "\n";
        return 1;
    }
    out << "plugged in: " << socketPath << " (VID " << Qt::hex << vid << ", PID " << pid << Qt::dec << ")\n";
    out.flush();

    // The console is created only after listening succeeded, so its commands act only on a
    // receiver that is being offered.
    Console console(receiver, server, out);
    QuitOnSignals({SIGINT, SIGTERM, SIGHUP});
    const int status = app.exec();
    // Close runs again after the event loop ends, so a quit caused by a signal also drops the
    // connections and stops the listening.
    server.Close();
    return status;
}
