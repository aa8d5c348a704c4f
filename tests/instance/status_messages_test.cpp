// The status request and the records that answer it, as bytes: what goes
// through and what is refused whole.

#include "instance/instance_protocol.h"
#include "instance/mouse_status.h"

#include <gtest/gtest.h>

#include <string>

namespace halcyrix::test {
namespace {

// Checks the status record and the status request byte for byte. A status record is a two-byte
// little-endian length followed by one key=value line per key. Encoding a MouseStatus and parsing
// it back must give the same status. StatusRecordSize tells a reader how many bytes of a buffer
// form one whole record. For each malformed input the parser must return nothing at all, never
// part of a status. Framed and With build hand-made records from kGood, so each refusal case
// differs from a good record in one thing only.
QByteArray Framed(const std::string& body)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(body.size() & 0xFF));
    bytes.append(static_cast<char>(body.size() >> 8));
    return bytes + QByteArray::fromStdString(body);
}

// Keys in the order the encoder writes them. The body is 107 bytes, so Framed puts 0x6B 0x00 in
// front of it.
const std::string kGood = "connected=1\npercentage=41\nlow=0\ncharging=1\nprofile=2\nprofile_name=Game\n"
                          "cpi_level=3\ncpi=3000\ncpi_reported=1\n";

// `kGood` with the line of `key` replaced by `line` (removed when empty).
std::string With(const std::string& key, const std::string& line)
{
    std::string body = kGood;
    // The search includes the '=', so "cpi=" cannot match cpi_level or cpi_reported. The key must
    // be present. For example, With("percentage", "percentage=101") turns the line percentage=41
    // into percentage=101 and leaves every other line in place.
    const std::size_t at = body.find(key + "=");
    const std::size_t end = body.find('\n', at) + 1;
    return body.replace(at, end - at, line.empty() ? "" : line + "\n");
}

TEST(StatusRecord, IsItsLengthThenOneLinePerKey)
{
    // Profile 1 and CPI level 2 come out as profile=2 and cpi_level=3, one above the stored
    // values, as the unknown-keys test confirms in the other direction.
    const MouseStatus status{true, 41, false, true, 1, "Game", 2, 3000, true};
    EXPECT_EQ(EncodeStatusRecord(status), Framed(kGood));
    EXPECT_EQ(EncodeStatusRecord(status).left(2), QByteArray("\x6B\x00", 2)) << "107 bytes follow";
    // A default-built status. Its profile line reads 1, again one above the stored value.
    MouseStatus unknown;
    EXPECT_EQ(EncodeStatusRecord(unknown), Framed("connected=0\npercentage=-1\nlow=0\ncharging=0\nprofile=1\n"
                                                  "profile_name=\ncpi_level=0\ncpi=0\ncpi_reported=0\n"))
        << "an unknown level travels as 0";
}

TEST(StatusRecord, TravelsWholeAndUnchanged)
{
    MouseStatus unknown;
    // The mixed-script name checks that UTF-8 passes through unchanged. Profile 4 and level 5 go
    // out as 5 and 6, which sit just below the wire values the refusal cases reject (profile=6,
    // cpi_level=7).
    MouseStatus full{true, 100, false, true, 4, "Zweiter Ärmel 射击", 5, 10000, true};
    MouseStatus low{true, 0, true, false, 0, "", 0, 800, false};
    for (const MouseStatus& status : {unknown, full, low}) {
        const QByteArray record = EncodeStatusRecord(status);
        // The size taken from the prefix must cover the record exactly, the two length bytes
        // included.
        EXPECT_EQ(StatusRecordSize(record), record.size());
        EXPECT_EQ(ParseStatusRecord(record), status) << record.toStdString();
    }
}

TEST(StatusRecord, ANameWithControlCharactersTravelsWithSpaces)
{
    MouseStatus status;
    // The encoder turns each control character into a space, while the parser refuses such
    // characters. This keeps a newline in a name from splitting the record into extra lines.
    status.ProfileName = "two\nlines=\t";
    const auto parsed = ParseStatusRecord(EncodeStatusRecord(status));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->ProfileName, "two lines= ");
}

TEST(StatusRecord, KeysItDoesNotKnowAreIgnored)
{
    // Unknown keys are skipped whether they come before or after the known ones, even one with an
    // empty value.
    const auto parsed = ParseStatusRecord(Framed("later=whatever it says\n" + kGood + "x=\n"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Percentage, 41);
    EXPECT_EQ(parsed->Profile, 1);
    EXPECT_EQ(parsed->CpiLevel, 2);
}

struct Malformed {
    const char* Why;
    QByteArray Bytes;
};

class MalformedStatusRecord : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedStatusRecord, IsRefusedWhole)
{
    // Each case must yield an empty result, never a partly filled status.
    EXPECT_FALSE(ParseStatusRecord(GetParam().Bytes)) << GetParam().Why;
}

// "cut short" drops 5 bytes, so the prefix promises more than arrives. "followed by more" adds one
// byte after a complete record. The over-limit body is 708 bytes. Valid percentages run from -1 to
// 100 in plain digits, and flags are exactly 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedStatusRecord,
    testing::Values(Malformed{"empty", {}}, Malformed{"length only", Framed("")},
                    Malformed{"cut short", Framed(kGood).chopped(5)},
                    Malformed{"followed by more", Framed(kGood) + "x"},
                    Malformed{"length beyond the limit", Framed(kGood + std::string(600, 'x') + "\n")},
                    Malformed{"no final newline", Framed(kGood.substr(0, kGood.size() - 1))},
                    Malformed{"a key missing", Framed(With("charging", ""))},
                    Malformed{"a key twice", Framed(kGood + "low=1\n")},
                    Malformed{"a line without =", Framed(kGood + "garbage\n")},
                    Malformed{"an empty key", Framed(kGood + "=1\n")},
                    Malformed{"percentage above 100", Framed(With("percentage", "percentage=101"))},
                    Malformed{"percentage below -1", Framed(With("percentage", "percentage=-2"))},
                    Malformed{"percentage with a leading zero", Framed(With("percentage", "percentage=041"))},
                    Malformed{"percentage with a sign", Framed(With("percentage", "percentage=+41"))},
                    Malformed{"percentage with a space", Framed(With("percentage", "percentage= 41"))},
                    Malformed{"a flag that is 2", Framed(With("connected", "connected=2"))},
                    Malformed{"a flag that is empty", Framed(With("charging", "charging="))},
                    Malformed{"profile 0", Framed(With("profile", "profile=0"))},
                    Malformed{"profile 6", Framed(With("profile", "profile=6"))},
                    Malformed{"CPI level 7", Framed(With("cpi_level", "cpi_level=7"))},
                    Malformed{"a huge CPI", Framed(With("cpi", "cpi=99999999999"))},
                    Malformed{"a name with a control character", Framed(With("profile_name", "profile_name=a\tb"))},
                    Malformed{"a name that is not UTF-8", Framed(With("profile_name", "profile_name=\xC3\x28"))}),
    [](const testing::TestParamInfo<Malformed>& info) {
        // Test names may hold only letters, digits and underscores, so every other character of
        // Why becomes '_'.
        std::string name = info.param.Why;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(StatusRecordSize, WaitsForTheWholeRecordAndRefusesAnImpossibleLength)
{
    const QByteArray record = EncodeStatusRecord({});
    // A return of 0 means wait for more bytes: here the buffer lacks either the second length byte
    // or the body's last byte.
    EXPECT_EQ(StatusRecordSize(record.left(1)), 0);
    EXPECT_EQ(StatusRecordSize(record.chopped(1)), 0);
    EXPECT_EQ(StatusRecordSize(record + record), record.size()) << "the first of two";
    // A return of -1 means no record can start here. A zero length is refused, and so is 0x0201 =
    // 513, which is already over the limit.
    EXPECT_EQ(StatusRecordSize(QByteArray("\0\0", 2)), -1);
    EXPECT_EQ(StatusRecordSize(QByteArray("\x01\x02", 2)), -1) << "513 bytes";
}

TEST(StatusRequestMessage, AsksOnceOrToFollowAndNothingElse)
{
    for (const bool follow : {false, true}) {
        const auto parsed = ParseInstanceRequest(EncodeInstanceRequest({kInstanceStatusMessage, {}, -1, follow}));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->Message, kInstanceStatusMessage);
        EXPECT_EQ(parsed->Follow, follow);
    }
    // head is the message word alone, without the field that says whether to answer once or
    // follow.
    const QByteArray head = EncodeInstanceRequest({kInstanceStatusMessage, {}, -1, false}).left(kInstanceMessageSize);
    const auto withField = [&head](const QByteArray& field) {
        // The field is a two-byte little-endian length followed by its bytes. The high byte is
        // zero for these short words.
        return head + static_cast<char>(field.size()) + '\0' + field;
    };
    EXPECT_FALSE(ParseInstanceRequest(head)) << "no field";
    // The word must match exactly: a capital letter, a trailing space, a digit or an extra letter
    // each cause a refusal.
    for (const QByteArray field : {QByteArray("Follow"), QByteArray("follow "), QByteArray("1"), QByteArray("oncee")})
        EXPECT_FALSE(ParseInstanceRequest(withField(field))) << field.toStdString();
    EXPECT_FALSE(ParseInstanceRequest(withField("follow") + "x")) << "more after the field";
}

} // namespace
} // namespace halcyrix::test
