/*
 * Turns a mouse status, or its absence while no program runs, into the one-line text of `status`
 * and into a compact JSON object. The object's text, tooltip and class keys serve a waybar custom
 * module, and its tooltip is that same line. Profile and CPI level are stored from zero and shown
 * from one.
 */
#include "mousectl/status_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace halcyrix {

namespace {

constexpr const char* kNotRunning = "halcyrix-mouse is not running";
constexpr const char* kNoReceiver = "receiver not connected";

std::string Battery(const MouseStatus& s)
{
    // Percentage 15 with Low and Charging gives "battery 15% (low), charging"; a negative
    // percentage means unknown.
    std::string text = s.Percentage < 0 ? "battery unknown" : "battery " + std::to_string(s.Percentage) + "%";
    if (s.Low)
        text += " (low)";
    if (s.Charging)
        text += ", charging";
    return text;
}

std::string Profile(const MouseStatus& s)
{
    return "profile " + std::to_string(s.Profile + 1) + (s.ProfileName.empty() ? "" : " \"" + s.ProfileName + "\"");
}

std::string Cpi(const MouseStatus& s, StatusSource source)
{
    if (s.CpiLevel < 0)
        return "CPI level unknown";
    // A CpiLevel of 2 with Cpi 1600 starts "CPI level 3 (1600 CPI", and the source note and the
    // closing parenthesis follow.
    std::string text = "CPI level " + std::to_string(s.CpiLevel + 1) + " (" + std::to_string(s.Cpi) + " CPI";
    // Looking itself, the command says whether the mouse told it.
    if (source == StatusSource::Receiver)
        text += s.CpiReported ? ", reported by the mouse" : ", from the profile";
    return text + ")";
}

std::vector<QString> Classes(const std::optional<MouseStatus>& status)
{
    if (!status)
        return {QStringLiteral("not-running")};
    if (!status->Connected)
        return {QStringLiteral("disconnected")};
    // Several classes may apply at once, such as low and charging; "normal" is used only when none
    // of unknown, low and charging applies.
    std::vector<QString> classes;
    if (status->Percentage < 0)
        classes.emplace_back(QStringLiteral("unknown"));
    if (status->Low)
        classes.emplace_back(QStringLiteral("low"));
    if (status->Charging)
        classes.emplace_back(QStringLiteral("charging"));
    if (classes.empty())
        classes.emplace_back(QStringLiteral("normal"));
    return classes;
}

} // namespace

std::string StatusLine(const std::optional<MouseStatus>& status, StatusSource source)
{
    if (!status)
        return kNotRunning;
    if (!status->Connected)
        return std::string(kNoReceiver) + ", " + Profile(*status);
    return "receiver connected, " + Battery(*status) + ", " + Profile(*status) + ", " + Cpi(*status, source);
}

std::string StatusJson(const std::optional<MouseStatus>& status, StatusSource source)
{
    QJsonObject json;
    // `running` is true only for an answer from the running program, so a status read from the
    // receiver reports false.
    json["running"] = status.has_value() && source == StatusSource::RunningProgram;
    json["connected"] = status && status->Connected;
    if (status) {
        if (status->Connected && status->Percentage >= 0)
            json["percentage"] = status->Percentage;
        json["charging"] = status->Connected && status->Charging;
        json["profile"] = status->Profile + 1;
        json["profile_name"] = QString::fromStdString(status->ProfileName);
        if (status->CpiLevel >= 0) {
            json["cpi_level"] = status->CpiLevel + 1;
            json["cpi"] = status->Cpi;
            json["cpi_source"] = status->CpiReported ? "mouse" : "profile";
        }
    }
    // The bar shows nothing while there is no mouse to show.
    QString text;
    // The text is empty unless the receiver is connected, "?" when the battery is unknown, and
    // otherwise for example "40%".
    if (status && status->Connected)
        text = status->Percentage < 0 ? QStringLiteral("?") : QStringLiteral("%1%").arg(status->Percentage);
    json["text"] = text;
    std::string tooltip = StatusLine(status, source);
    json["tooltip"] = QString::fromStdString(tooltip);
    const std::vector<QString> classes = Classes(status);
    // A single class is written as a string, several as an array.
    if (classes.size() == 1)
        json["class"] = classes.front();
    else
        json["class"] = QJsonArray::fromStringList(QStringList(classes.begin(), classes.end()));
    return QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace halcyrix
