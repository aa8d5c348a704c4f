/*
 * Writes a UseAnswer as three bytes (outcome, reason index, flags). Reads either that form or the
 * outcome byte alone, refusing any unknown outcome, reason or flag bit.
 */
#include "instance/use_answer.h"

#include <array>

namespace halcyrix {

namespace {

// The reason's byte is its place here, so that the bytes stay what they are
// whatever order SendResult's values take.
constexpr std::array kReasons = {SendResult::Acknowledged, SendResult::NoReceiver, SendResult::WriteFailed,
                                 SendResult::ShortWrite,   SendResult::Timeout,    SendResult::Unplugged,
                                 SendResult::Busy,         SendResult::Quitting};
// Not saved is the set bit, so a zero flag byte means saved, the struct's default.
constexpr std::uint8_t kNotSavedFlag = 1;
constexpr std::uint8_t kFactoryFlag = 2;
// The highest outcome byte accepted; this holds only while Unplugged has the largest value.
constexpr std::uint8_t kLastOutcome = static_cast<std::uint8_t>(UseOutcome::Unplugged);

} // namespace

QByteArray EncodeUseAnswer(const UseAnswer& answer)
{
    std::uint8_t reason = 0;
    // A reason missing from kReasons leaves byte 0; Timeout, fifth in the table, gives byte 4.
    for (std::size_t i = 0; i < kReasons.size(); ++i) {
        if (kReasons[i] == answer.Reason)
            reason = static_cast<std::uint8_t>(i);
    }
    const auto flags =
        static_cast<std::uint8_t>((answer.Saved ? 0 : kNotSavedFlag) | (answer.FactoryProfile ? kFactoryFlag : 0));
    QByteArray bytes;
    for (const std::uint8_t byte : {static_cast<std::uint8_t>(answer.Outcome), reason, flags})
        bytes.append(static_cast<char>(byte));
    return bytes;
}

std::optional<UseAnswer> ParseUseAnswer(const QByteArray& bytes)
{
    // The size is checked first, so an empty array is refused before bytes[0] is read.
    if ((bytes.size() != 1 && bytes.size() != kUseAnswerSize) || static_cast<std::uint8_t>(bytes[0]) > kLastOutcome)
        return std::nullopt;
    UseAnswer answer;
    answer.Outcome = static_cast<UseOutcome>(bytes[0]);
    if (bytes.size() == 1) {
        // A copy that sends the outcome alone saves nothing it does not say.
        answer.Saved = answer.Outcome != UseOutcome::NotSaved;
        return answer;
    }
    const auto reason = static_cast<std::uint8_t>(bytes[1]);
    const auto flags = static_cast<std::uint8_t>(bytes[2]);
    // Other sizes never get here; a flag byte of 4, or a reason byte of 8, is refused.
    if (reason >= kReasons.size() || (flags & ~(kNotSavedFlag | kFactoryFlag)) != 0)
        return std::nullopt;
    answer.Reason = kReasons[reason];
    answer.Saved = (flags & kNotSavedFlag) == 0;
    answer.FactoryProfile = (flags & kFactoryFlag) != 0;
    return answer;
}

} // namespace halcyrix
