#pragma once

#include <QString>

// What became of a write to a file: stored, or the errno of the step that
// failed with a line for the log. Every caller has to look at it: a file that
// was not stored must not pass for one that was.
struct [[nodiscard]] WriteResult
{
    int error = 0;   // errno of the step that failed; 0 when stored
    QString failure; // for the log: the step, the file and the system's own text

    bool stored() const { return error == 0; }
    explicit operator bool() const { return stored(); }

    static WriteResult ok() { return {}; }
    // what names the step and the file, e.g. "cannot write /home/guru/PLakri.txt".
    static WriteResult failed(int error, const QString& what);
};
