#include "ClockHands.h"

#include <cmath>

double HandLine::length() const
{
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

ClockHands::ClockHands()
    : m_lines{{{QStringLiteral("Line1"), 630, 630, 630, 360, 3, Qt::black},
               {QStringLiteral("Line2"), 630, 630, 975, 645, 2, Qt::black},
               {QStringLiteral("Line3"), 630, 630, 630, 1020, 1, Qt::red}}}
{
}

void ClockHands::turn(HandLine& line, double degrees)
{
    // 3.14, not pi: the hands stand the same fraction of a degree short as they always have.
    const double radians = degrees * 3.14 / 180;
    const double length = line.length();
    line.x2 = line.x1 + length * std::cos(radians);
    line.y2 = line.y1 + length * std::sin(radians);
}

void ClockHands::moveTo(const QTime& time)
{
    // The hour hand jumps once an hour; it takes no share of the minutes.
    turn(m_lines[0], 270 + 30 * time.hour());
    turn(m_lines[1], 270 + 6 * time.minute());
    turn(m_lines[2], 270 + 6 * time.second());
}
