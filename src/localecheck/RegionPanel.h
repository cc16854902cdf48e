#pragma once

#include <QString>
#include <QStringList>

// Starts the desktop's regional settings panel, without waiting for it.
class RegionPanel
{
public:
    virtual ~RegionPanel() = default;
    virtual void open() = 0;
};

// Opens the first region-settings tool installed on PATH; none installed is
// not reported.
class DesktopRegionPanel final : public RegionPanel
{
public:
    struct Command
    {
        QString program;
        QStringList arguments;
    };
    static const QList<Command>& candidates();
    // The first candidate found on PATH; an empty program when none is.
    static Command firstInstalled();

    void open() override;
};
