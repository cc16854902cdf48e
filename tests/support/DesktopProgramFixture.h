#pragma once

#include "ProgramRun.h"
#include "Xvfb.h"

#include <QColor>
#include <QFile>
#include <QPoint>

#include <gtest/gtest.h>

// The built program on a desktop under a private X server (openbox and a
// panel with a notification area), with Indonesian formats and its sound
// going nowhere; skipped where the desktop's parts are not installed.
class DesktopProgramFixture : public ::testing::Test
{
protected:
    static inline const QColor kDesktop{0x3a, 0x6e, 0xa5};
    // A point of the clock's face, from its window's corner: right-clicked for its menu.
    static constexpr QPoint kFace{42, 60};

    void SetUp() override
    {
        if (!xvfb.isRunning() || !xvfb.startDesktop(kDesktop))
            GTEST_SKIP() << "Xvfb, openbox, tint2, xsetroot or import is not installed";
        run.environment().insert(QStringLiteral("LANG"), QStringLiteral("id_ID.UTF-8"));
    }
    QString settingsText() const
    {
        QFile file(run.settingsPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    Xvfb xvfb;
    ProgramRun run;
};
