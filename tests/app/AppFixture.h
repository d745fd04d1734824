// Builds the program's two windows as start-up does, without the message
// loop, and tears them down after each test.
#pragma once
#include "Forms.h"
#include "Unit1.h"
#include "Unit3.h"
#include "windows.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

struct ShownBox {
    HWND owner;
    std::string text;  // 8-bit, as passed
    std::string caption;
    UINT type;
    std::wstring wideText = {};  // a wide box's texts
    std::wstring wideCaption = {};
};

class AppTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates Form1 and Form3 into their globals.
    void CreateForms();
    // Shows the main window and lets it take its first activation.
    void ShowMainWindow();
    static void Pump(int ms = 0);

    std::vector<ShownBox> boxes;
    int boxAnswer = IDOK;
};

// UTF-8 source text as the program's 8-bit text.
AnsiString A(const char* utf8);
