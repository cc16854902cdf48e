#pragma once

#include <QString>

// A new file written beside its target under a hidden name and put in the
// target's place in one rename, so the target is always either the old file
// or the complete new one. Dropped unless committed. Failures throw
// DatabaseError with the system's error number.
class StagedCopy
{
public:
    explicit StagedCopy(const QString& target);
    ~StagedCopy();
    StagedCopy(const StagedCopy&) = delete;
    StagedCopy& operator=(const StagedCopy&) = delete;

    // The staged file, created empty.
    QString path() const { return m_path; }
    // Replaces the target with the staged file.
    void commit();

    // Links (or copies) file to a free name made from stem, "-N" and suffix;
    // returns the name used.
    static QString keepAs(const QString& file, const QString& stem, const QString& suffix);

private:
    QString m_target;
    QString m_path;
    bool m_committed = false;
};
