#pragma once

#include <QColor>
#include <QString>
#include <QTime>

#include <array>

// One hand of the clock: a line from the pivot to its far end, in twips,
// kept in floating point so that moving it every second never shortens it.
struct HandLine
{
    QString name;
    double x1, y1, x2, y2;
    int widthPixels;
    QColor colour;

    double length() const;
};

// The three hands (Line1 hour, Line2 minute, Line3 second) at their design
// places, moved to a time by angle = 270 + 30 x hour, 6 x minute, 6 x second
// degrees (y grows downwards, so 270 is twelve o'clock).
class ClockHands
{
public:
    ClockHands();

    void moveTo(const QTime& time);

    const HandLine& hour() const { return m_lines[0]; }
    const HandLine& minute() const { return m_lines[1]; }
    const HandLine& second() const { return m_lines[2]; }
    const std::array<HandLine, 3>& lines() const { return m_lines; }

private:
    static void turn(HandLine& line, double degrees);

    std::array<HandLine, 3> m_lines;
};
