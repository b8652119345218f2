/*
 * Checks conversions between Qt values and VB-style ones: twips to pixels, colour numbers with red
 * in the low byte, and key events to key codes and ASCII values.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "ui/Controls.h"

// At fifteen twips a pixel, 1440 gives 96 and 300 gives 20.
TEST(Controls, TwipsAreFifteenToAPixel) {
    EXPECT_EQ(ui::TwipsToPixels(1440), 96);
    EXPECT_EQ(ui::TwipsToPixels(300), 20);
    EXPECT_EQ(ui::TwipsToPixels(0), 0);
    EXPECT_EQ(ui::PixelsToTwips(20), 300.0);
}

TEST(Controls, VbColoursHaveRedInTheLowByte) {
    EXPECT_EQ(ui::VbColor(0x0000FF), QColor(255, 0, 0));
    // 0xC0E0FF reads as blue C0, green E0, red FF.
    EXPECT_EQ(ui::VbColor(0xC0E0FF), QColor(255, 224, 192));
    EXPECT_EQ(ui::VbColor(0x800000), QColor(0, 0, 128));
    EXPECT_EQ(ui::RGB(255, 224, 192), 0xC0E0FFu);
    // System colours come from the palette, never as the raw number.
    EXPECT_TRUE(ui::VbColor(0x80000018).isValid());
    // A set high bit marks a system colour, so 0x80000012 must not come out as blue 0x80 and red
    // 0x12.
    EXPECT_NE(ui::VbColor(0x80000012), QColor(0x12, 0, 0x80));
}

TEST(Controls, KeyCodesAreVbs) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        int16_t code;
        int16_t ascii;
    } cases[] = {
        {Qt::Key_Return, Qt::NoModifier, "\r", 13, 13},   {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13, 13},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27, 27}, {Qt::Key_F2, Qt::NoModifier, "", 113, 0},
        {Qt::Key_F9, Qt::NoModifier, "", 120, 0},         {Qt::Key_A, Qt::NoModifier, "a", 65, 97},
        {Qt::Key_5, Qt::NoModifier, "5", 53, 53},         {Qt::Key_Backspace, Qt::NoModifier, "\b", 8, 8},
        {Qt::Key_Delete, Qt::NoModifier, "", 46, 0},
    };
    // Keys without text, like F2, give ascii 0; the letter A gives code 65 but ascii 97.
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.text);
        EXPECT_EQ(ui::KeyCode(&e), c.code) << c.key;
        EXPECT_EQ(ui::KeyAscii(&e), c.ascii) << c.key;
    }
}
