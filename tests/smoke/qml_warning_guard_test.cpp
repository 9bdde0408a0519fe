#include "support/test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

/// Makes an item whose handler reads a signal's parameter it never declared, as a dialog of
/// ours once did: the engine only warns, at run time.
void makeItemWithUndeclaredParameter()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Text {\n"
                      "    onTextChanged: if (text.length > 0) x = 1\n"
                      "    Component.onCompleted: text = \"shown\"\n"
                      "}\n",
        QUrl(u"file:///probe/UndeclaredParameter.qml"_s));
    const std::unique_ptr<QObject> made(component.create());
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
}

void warnAboutSomethingElse()
{
    qWarning("the backend stand-in is slow today");
}

TEST(QmlWarningGuard, AQmlWarningPrintedWhileATestRunsFailsIt)
{
    EXPECT_NONFATAL_FAILURE(makeItemWithUndeclaredParameter(), "Parameter \"text\" is not declared");
}

void makeItemWithUndeclaredParameterWhileCollecting()
{
    tovira::test::MessageCollector outer;
    tovira::test::MessageCollector inner;
    makeItemWithUndeclaredParameter();
    // Both collectors still have it, for the tests that read what was logged.
    EXPECT_EQ(inner.messages().size(), 1) << inner.messages().join(u'\n').toStdString();
    EXPECT_EQ(outer.messages(), inner.messages());
}

TEST(QmlWarningGuard, AQmlWarningInsideAMessageCollectorsScopeStillFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(makeItemWithUndeclaredParameterWhileCollecting(), "Parameter \"text\" is not declared");
}

TEST(QmlWarningGuard, WarningsThatAreNotAboutQmlPass)
{
    warnAboutSomethingElse();
}

} // namespace
