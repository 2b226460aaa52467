// Until the interpreter lands, what a trigger of the module gives its caller (the House of
// Elders' hot spot): the module decides whether there is one, not the caller.
#include <gtest/gtest.h>

#include "world/files/game_module.h"
#include "world/script/script.h"

namespace {

TEST(ScriptTrigger, ModuleWithoutTheTriggerGivesNoneAndOneWithItEndsAtOnce) {
    g_gameModule.Reset();
    EXPECT_EQ(RunScriptTrigger(0, 0, 0, 112, 8), 0);
    ScriptTrigger elders{};
    elders.event = 112;
    elders.codeLength = 2;
    g_gameModule.triggers.push_back(elders);
    EXPECT_EQ(RunScriptTrigger(0, 0, 0, 112, 8), 1); // as a script of a lone END 0
    EXPECT_EQ(RunScriptTrigger(1, 0, 0, 112, 8), 0); // another square
    EXPECT_EQ(RunScriptTrigger(0, 0, 0, 1, 6), 0);   // another event
    g_gameModule.Reset();
}

} // namespace
