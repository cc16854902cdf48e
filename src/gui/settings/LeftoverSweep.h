#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

// A backup or restore killed half-way (power cut, kill -9) leaves its staged
// copy of 70–150 MB, with SQLite's journal beside it, for good. At start they
// are removed: only names StagedCopy makes, only regular files, and only ones
// nobody has written to for a while, since another running copy (another
// account's, the bell service) may be writing one right now and a staged copy
// is written from start to rename within minutes.
class LeftoverSweep
{
public:
    static constexpr std::chrono::minutes kStaleAfter{30};

    // Removes the stale leftovers in folder (not below it); returns how many.
    static int sweep(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());
};
