#include <gtest/gtest.h>
#include <iconv.h>

#include <QString>

#include "utils/clsGetPy.h"

namespace {

// The character of a GBK code, straight from iconv (independent of the library's own conversion).
QString FromGbk(unsigned code) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 2, outLeft = sizeof out;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    return rc == static_cast<size_t>(-1) ? QString() : QString::fromUtf8(out, sizeof out - outLeft);
}

QString Py(QString text) {
    return clsGetPy().GetPy(text);
}

struct PyCase {
    const char* text;
    const char* expected;
};

TEST(GetPy, Texts) {
    const PyCase cases[] = {
        {"", ""},
        {"张三", "zs"},
        {"Li Ming", "Li!Ming"},
        {"王小明", "wxm"},
        // ASCII letters as typed, digits and the listed punctuation copied; "]" and the space are not listed
        {"AbZ09", "AbZ09"},
        {"!.#$%()*+-,/[\\|^~`@{}_", "!.#$%()*+-,/[\\|^~`@{}_"},
        {"]", "!"},
        {" ", "!"},
        {"?:;'\"<>=&", "!!!!!!!!!"},
        // full-width and other non-letters
        {"，", "!"},
        {"Ａ", "!"},
        {"。、", "!!"},
        {"é", "!"},
        {"한", "!"},
        {"😀", "!!"},
        // level-2 characters, one under each initial
        {"锕茇嚓耷噩垡尬铪丌佧剌唛捺讴葩亓苒卅佟佤僖垭咂", "abcdefghjklmnopqrstwxyz"},
        // in two lists: the earlier list decides
        {"埤", "b"},
        {"钯", "b"},
        {"陂", "b"},
        {"嗒", "d"},
        {"亟", "j"},
        // a GBK extension character outside the level-1 block and in no list
        {"堃", "!"},
        {"吴彦祖Ａ1", "wyz!1"},
    };
    for (const PyCase& c : cases) {
        QString text = QString::fromUtf8(c.text);
        const QString before = text;
        EXPECT_EQ(clsGetPy().GetPy(text), QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(text, before);
    }
}

// Both ends of every level-1 range, by GBK code.
TEST(GetPy, RangeBoundaries) {
    struct Range {
        unsigned first, last;
        char initial;
    };
    const Range ranges[] = {
        {0xB0A1, 0xB0C4, 'a'}, {0xB0C5, 0xB2C0, 'b'}, {0xB2C1, 0xB4ED, 'c'}, {0xB4EE, 0xB6E9, 'd'},
        {0xB6EA, 0xB7A1, 'e'}, {0xB7A2, 0xB8C0, 'f'}, {0xB8C1, 0xB9FD, 'g'}, {0xB9FE, 0xBBF6, 'h'},
        {0xBBF7, 0xBFA5, 'j'}, {0xBFA6, 0xC0AB, 'k'}, {0xC0AC, 0xC2E7, 'l'}, {0xC2E8, 0xC4C2, 'm'},
        {0xC4C3, 0xC5B5, 'n'}, {0xC5B6, 0xC5BD, 'o'}, {0xC5BE, 0xC6D9, 'p'}, {0xC6DA, 0xC8BA, 'q'},
        {0xC8BB, 0xC8F5, 'r'}, {0xC8F6, 0xCBF9, 's'}, {0xCBFA, 0xCDD9, 't'}, {0xCDDA, 0xCEF3, 'w'},
        {0xCEF4, 0xD1B8, 'x'}, {0xD1B9, 0xD4D0, 'y'}, {0xD4D1, 0xD7F9, 'z'},
    };
    for (const Range& r : ranges) {
        for (unsigned code : {r.first, r.last}) {
            const QString ch = FromGbk(code);
            ASSERT_EQ(ch.size(), 1) << std::hex << code;
            EXPECT_EQ(Py(ch), QString(QChar(r.initial))) << std::hex << code << " " << ch.toStdString();
        }
    }
    EXPECT_EQ(Py(QStringLiteral("啊")), "a");
    EXPECT_EQ(Py(QStringLiteral("座")), "z");  // D7F9, the last level-1 character
    // A GBK extension character whose code lies between two level-1 codes takes that range's initial.
    EXPECT_EQ(Py(FromGbk(0xB140)), "b");
    // Extension characters just outside the block.
    EXPECT_EQ(Py(FromGbk(0xB0A0)), "!");
    EXPECT_EQ(Py(FromGbk(0xD840)), "!");
}

// Every GB2312 character gets a letter: level 1 through the ranges, level 2 through the lists.
TEST(GetPy, EveryGb2312CharacterHasAnInitial) {
    QString all;
    for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9) continue;  // unassigned in GB2312
            all += FromGbk(lead << 8 | trail);
        }
    }
    ASSERT_EQ(all.size(), 3755 + 3008);
    const QString py = Py(all);
    ASSERT_EQ(py.size(), all.size());
    for (qsizetype i = 0; i < py.size(); ++i) {
        const QChar c = py.at(i);
        EXPECT_TRUE(c >= u'a' && c <= u'z' && c != u'i' && c != u'u' && c != u'v')
            << "no initial for " << QString(all.at(i)).toStdString();
    }
}

TEST(GetPy, ResultHasOneCharacterPerCharacter) {
    const QString text = QStringLiteral("张 San，李四😀]管理员-01");
    EXPECT_EQ(Py(text).size(), text.size());
    EXPECT_EQ(Py(text), QStringLiteral("z!San!ls!!!gly-01"));
}

}  // namespace
