#pragma once

#include <QString>

// A new file written beside its target under a hidden name and put in the
// target's place in one rename, so the target is always either the old file
// or the complete new one. Dropped unless committed. Failures throw
// DatabaseError::system with the system's error number.
class StagedCopy
{
public:
    explicit StagedCopy(const QString& target);
    ~StagedCopy();
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // The staged file, created empty: ".<target's name>.lakri-tmp-<random>".
    QString path() const { return m_path; }
    // Syncs the staged file, replaces the target with it and syncs the
    // folder, so the new file is on the disk when this returns (through
    // AtomicFile, like every file the program writes).
    void commit();
    // The staged file has taken the target's place.
    bool isCommitted() const { return m_committed; }

    // Links (or copies and syncs) file to a free name made from stem, "-N"
    // and suffix; returns the name used.
    static QString keepAs(const QString& file, const QString& stem, const QString& suffix);

    // A name a staged copy (or one of SQLite's files beside it: -journal,
    // -wal, -shm) has, and nothing else has: what a process killed half-way
    // leaves behind.
    static bool isLeftoverName(const QString& fileName);

private:
    QString m_target;
    QString m_path;
    bool m_committed = false;
};
