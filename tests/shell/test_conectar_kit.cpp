/*
 * Checks that shell::Conectar reports through the desk's message boxes. A forced failure creating
 * MSXML2.DOMDocument makes it return false and show one Attention box naming the object and the
 * error code. A normal run returns true and shows no box. DeskScope routes boxes to the scripted
 * desk for the test's scope.
 */
#include "shell/KitAlert.h"

#include "kit/Desk.h"
#include "kit/ScriptedDesk.h"
#include "platform/AutomationObject.h"

#include <gtest/gtest.h>

TEST(ConectarWithTheKit, ShowsTheAttentionBoxWhenTheXmlObjectCannotBeMade)
{
    kit::ScriptedDesk desk;
    kit::DeskScope scope(desk);
    platform::ObjectFactory::FailNext("MSXML2.DOMDocument", 2, platform::kRegdbEClassNotReg);
    service::ServiceObjects objects;
    EXPECT_FALSE(shell::Conectar(objects));
    // Arranged failures are cleared so they do not reach the next test.
    platform::ObjectFactory::ClearFailures();
    ASSERT_EQ(desk.Boxes().size(), 1);
    EXPECT_EQ(desk.Boxes()[0].kind, kit::BoxKind::Attention);
    EXPECT_EQ(desk.Boxes()[0].title, "Attention");
    EXPECT_EQ(desk.Boxes()[0].text, "Error en la creacion del objeto MSXML2.DOMDocument : REGDB_E_CLASSNOTREG");
}

TEST(ConectarWithTheKit, ShowsNothingWhenBothObjectsAreMade)
{
    kit::ScriptedDesk desk;
    kit::DeskScope scope(desk);
    service::ServiceObjects objects;
    EXPECT_TRUE(shell::Conectar(objects));
    EXPECT_TRUE(desk.Boxes().isEmpty());
}
