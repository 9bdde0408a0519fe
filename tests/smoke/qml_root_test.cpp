#include "main/app_entry.h"
#include "support/test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <gtest/gtest.h>

TEST(QmlRoot, LoadsWithoutWarnings)
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    tovira::test::MessageCollector messages;
    {
        QQmlApplicationEngine engine;
        tovira::prepareQmlEngine(engine);
        engine.load(tovira::rootQmlUrl());
        ASSERT_EQ(engine.rootObjects().size(), 1);
        EXPECT_EQ(engine.rootObjects().first()->objectName(), QStringLiteral("rootWindow"));
    }
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.messages().join(u'\n').toStdString();
}
