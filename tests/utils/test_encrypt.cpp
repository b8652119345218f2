/*
 * Checks clsEncrypt's encoding of short texts. Each encoding is 15 '#'-separated integers in the
 * signed 16-bit range, and it decodes to the text trimmed and cut to ten characters.
 * MessageRecorder swaps the library's message hook for one that collects texts, so a test can
 * assert what would have been shown. Other tests cover malformed input, where too few fields give
 * a message and an empty result and bad numbers throw ConversionError. Encoding must leave
 * std::rand's sequence alone.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <cstdlib>

#include "utils/MessageHook.h"
#include "utils/Rights.h"
#include "utils/clsEncrypt.h"

namespace {

// Records the library's messages instead of showing them.
class MessageRecorder {
public:
    MessageRecorder() {
        // Keeps the hook that was installed so the destructor can put it back, and recorders made
        // one after another each restore what came before.
        previous_ = halvune::SetMessageHook([this](const QString& text) { messages << text; });
    }
    ~MessageRecorder() { halvune::SetMessageHook(previous_); }
    QStringList messages;

private:
    halvune::MessageHook previous_;
};

QString Encode(const QString& text) {
    return clsEncrypt().EncryptPassword(text);
}
QString Decode(QString encoded) {
    return clsEncrypt().DisencryptPassword(encoded);
}

void ExpectWellFormed(const QString& encoded) {
    // A field is 0 or a number with an optional minus and no leading zero, so "-0", "012", "+1"
    // and " 1" all fail.
    static const QRegularExpression field(QStringLiteral("^(0|-?[1-9][0-9]*)$"));
    const QStringList fields = encoded.split(u'#');
    ASSERT_EQ(fields.size(), 15) << encoded.toStdString();
    for (const QString& f : fields) {
        EXPECT_TRUE(field.match(f).hasMatch()) << encoded.toStdString();
        const int v = f.toInt();
        EXPECT_GE(v, -32768);
        EXPECT_LE(v, 32767);
    }
    // 15 fields of at most 6 characters ("-32768") plus 14 separators give 15 × 6 + 14 = 104, the
    // longest well-formed text.
    EXPECT_LE(encoded.size(), 104);
}

struct RoundTrip {
    const char* text;
    const char* decoded;
};

TEST(Encrypt, RoundTrips) {
    // Texts over ten characters are cut to ten, outer spaces are trimmed, and each UTF-16 unit
    // outside GBK comes back as "?".
    const RoundTrip cases[] = {
        {"N262143", "N262143"},
        {"N0", "N0"},
        {"N", "N"},
        {"", ""},
        {"abcdefghij", "abcdefghij"},
        {"abcdefghijk", "abcdefghij"},
        {"  a b  ", "a b"},
        {"   ", ""},
        {"AaZz~!09", "AaZz~!09"},
        {"管理员", "管理员"},
        {"张三李四王五赵六孙七周八", "张三李四王五赵六孙七"},
        // the lowest GBK double-byte code and the last GB2312 character, in even and odd places
        {"丂丂丂", "丂丂丂"},
        {"a丂b丂", "a丂b丂"},
        {"齄a齄", "齄a齄"},
        // outside GBK: the ANSI "?" (a character beyond the BMP is two UTF-16 units)
        {"한😀", "???"},
    };
    MessageRecorder recorder;
    for (const RoundTrip& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Several encodings of the same text (the keys may differ) all decode alike.
        for (int i = 0; i < 3; ++i) {
            QString encoded = Encode(text);
            ExpectWellFormed(encoded);
            // DisencryptPassword is given the lvalue itself, and the copy shows it leaves its
            // argument unchanged.
            const QString copy = encoded;
            EXPECT_EQ(clsEncrypt().DisencryptPassword(encoded), QString::fromUtf8(c.decoded)) << c.text;
            EXPECT_EQ(encoded, copy);
        }
    }
    EXPECT_TRUE(recorder.messages.isEmpty());
}

TEST(Encrypt, RightsTexts) {
    MessageRecorder recorder;
    // Each mask decodes to "N" and its decimal value; a mask beyond every right, 0xFFFFFFFF, still
    // decodes to N262143.
    for (uint32_t mask : {halvune::kAllRights, 0u, 1u, 5u, 131072u}) {
        QString text = halvune::RightsText(mask);
        ExpectWellFormed(text);
        EXPECT_EQ(Decode(text), "N" + QString::number(mask));
    }
    EXPECT_EQ(halvune::kAllRights, 262143u);
    EXPECT_EQ(Decode(halvune::RightsText(halvune::kAllRights)), "N262143");
    EXPECT_EQ(Decode(halvune::RightsText(0xFFFFFFFFu)), "N262143");
    EXPECT_TRUE(recorder.messages.isEmpty());
}

// The encoder's generator is its own: the C library's sequence is not moved on.
TEST(Encrypt, LeavesRandUntouched) {
    // Seeding alike before and after the two encodings shows that the next std::rand value is
    // still the seed's first, so neither encoding drew from it.
    std::srand(4711);
    const int first = std::rand();
    std::srand(4711);
    Encode(QStringLiteral("N262143"));
    Encode(QStringLiteral("张三abc"));
    EXPECT_EQ(std::rand(), first);
}

TEST(Encrypt, FewerThan15FieldsShowsSystemErrorAndGivesEmpty) {
    QString valid = Encode(QStringLiteral("N5"));
    // section(0, 13) keeps the first 14 fields, one short of the 15 needed.
    QString fourteen = valid.section(u'#', 0, 13);
    for (QString text : {QStringLiteral("1#2#3"), QString(), QStringLiteral("abc"), fourteen}) {
        MessageRecorder recorder;
        EXPECT_EQ(clsEncrypt().DisencryptPassword(text), QString()) << text.toStdString();
        EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("系统出错")}) << text.toStdString();
    }
}

TEST(Encrypt, BadFieldsRaiseAConversionError) {
    const QStringList fields = Encode(QStringLiteral("N5")).split(u'#');
    // Breaks a single field of a valid encoding per case, so each failure comes from that field
    // alone.
    auto withField = [&](int index, const QString& value) {
        QStringList f = fields;
        f[index] = value;
        return f.join(u'#');
    };
    const QString cases[] = {
        withField(0, QStringLiteral("1a")),
        withField(3, QStringLiteral("x")),
        withField(14, QString()),  // empty field
        withField(7, QString()),
        withField(2, QStringLiteral("32768")),
        withField(2, QStringLiteral("-32769")),
        withField(5, QStringLiteral(" 12")),
        withField(9, QStringLiteral("1.5")),
        withField(9, QStringLiteral("-")),
        fields.join(u'#') + QStringLiteral("#0"),  // 16 fields
        fields.join(u'#') + QStringLiteral("#"),
    };
    for (QString text : cases) {
        MessageRecorder recorder;
        EXPECT_THROW(clsEncrypt().DisencryptPassword(text), halvune::ConversionError) << text.toStdString();
        // A conversion error throws without showing any message.
        EXPECT_TRUE(recorder.messages.isEmpty());
    }
    // The limits themselves are numbers.
    MessageRecorder recorder;
    // -32768 and 32767 are the bounds of the range; one past either throws in the cases above.
    QString edge = withField(2, QStringLiteral("-32768"));
    EXPECT_NO_THROW(clsEncrypt().DisencryptPassword(edge));
    edge = withField(2, QStringLiteral("32767"));
    EXPECT_NO_THROW(clsEncrypt().DisencryptPassword(edge));
}

// Decoding stops at the first zero code, so a garbled text still gives at most 10 characters.
TEST(Encrypt, DecodedTextNeverExceedsTenCharacters) {
    MessageRecorder recorder;
    // None of these fields is zero, so the ten-character limit holds even without a stop code.
    QString text = QStringLiteral("1#2#3#4#5#6#7#8#9#10#11#12#13#14#15");
    const QString decoded = clsEncrypt().DisencryptPassword(text);
    EXPECT_LE(decoded.size(), 10);
    EXPECT_TRUE(recorder.messages.isEmpty());
}

}  // namespace
