// What a trigger of the module gives its caller (the House of Elders' hot spot): the module
// decides whether there is one, and its script what it ends with.
#include <gtest/gtest.h>

#include "world/files/game_module.h"
#include "world/script/script.h"

namespace {

TEST(ScriptTrigger, ModuleWithoutTheTriggerGivesNoneAndOneWithItEndsAsItsScriptSays) {
    g_gameModule.Reset();
    EXPECT_EQ(RunScriptTrigger(0, 0, 0, 112, 8), kTriggerNone);
    // END 0, and END 1 after it; the module keeps a zero byte after its code.
    g_gameModule.scriptCode = {0x00, 0x00, 0x00, 0x01, 0x00};
    ScriptTrigger elders{};
    elders.event = 112;
    elders.codeLength = 2;
    g_gameModule.triggers.push_back(elders);
    EXPECT_EQ(RunScriptTrigger(0, 0, 0, 112, 8), kTriggerEnded);
    EXPECT_EQ(RunScriptTrigger(1, 0, 0, 112, 8), kTriggerNone); // another square
    EXPECT_EQ(RunScriptTrigger(0, 0, 0, 1, 6), kTriggerNone);   // another event
    g_gameModule.triggers[0].codeOffset = 2;
    EXPECT_EQ(RunScriptTrigger(0, 0, 0, 112, 8), kTriggerEndedOther);
    g_gameModule.Reset();
}

} // namespace
