/*
 * Runs the tests on Qt's offscreen platform unless QT_QPA_PLATFORM is already set, and installs
 * one recording presenter before any test.
 */
#include "tests/support/RecordingPresenter.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    RecordingPresenter presenter;
    platform::SetDialogPresenter(&presenter);
    RecordingPresenter::setDefault(&presenter);
    return RUN_ALL_TESTS();
}
