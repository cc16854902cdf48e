#pragma once

#include "Fakes.h"
#include "platform/StartupEntry.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WindowHints.h"

#include <deque>
#include <functional>

// Answers boxes from a queue (Ok / No when empty) and keeps every request.
class ScriptedMessageBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(const BoxRequest& request) override
    {
        BoxRequest shown = request;
        shown.title = titleOf(request);
        shown_.append(shown);
        if (onShow)
            onShow(shown);
        if (!answers.empty()) {
            const BoxAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return request.buttons == BoxButtons::YesNo ? (sayYes ? BoxAnswer::Yes : BoxAnswer::No) : BoxAnswer::Ok;
    }
    const QList<BoxRequest>& shown() const { return shown_; }

    MaskedAnswer askMasked(const MaskedRequest& request) override
    {
        asked.append(request);
        if (maskedAnswers.empty())
            return {QString(), true};
        const MaskedAnswer answer = maskedAnswers.front();
        maskedAnswers.pop_front();
        return answer;
    }
    QList<MaskedRequest> asked;
    std::deque<MaskedAnswer> maskedAnswers;

    // File dialogs: answered from a queue, empty (cancelled) when it runs out.
    QString chooseFile(const FileRequest& request) override
    {
        fileRequests.append(request);
        if (fileAnswers.empty())
            return fileWhenEmpty;
        const QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    QList<FileRequest> fileRequests;
    std::deque<QString> fileAnswers;
    // What questions and file dialogs get once the queues are empty (No and Cancel unless set).
    bool sayYes = false;
    QString fileWhenEmpty;

    std::deque<BoxAnswer> answers;
    std::function<void(const BoxRequest&)> onShow;

private:
    QList<BoxRequest> shown_;
};

// Records the window hints asked for.
class RecordingWindowHints final : public WindowHints
{
public:
    void skipTaskbar(QWidget*) override { ++skipTaskbarCalls; }
    void keepAbove(QWidget*, bool on) override { keepAboveCalls.append(on); }
    void noMinimise(QWidget*) override { ++noMinimiseCalls; }
    int skipTaskbarCalls = 0;
    int noMinimiseCalls = 0;
    QList<bool> keepAboveCalls;
};

// Keeps the start-with-the-desktop entry in memory and records every change.
class RecordingStartupEntry final : public StartupEntry
{
public:
    WriteResult add(const QString& programPath) override
    {
        changes.append(QStringLiteral("add ") + programPath);
        if (failWith != 0)
            return WriteResult::failed(failWith, QStringLiteral("cannot write the autostart entry"));
        program = programPath;
        return WriteResult::ok();
    }
    WriteResult remove() override
    {
        changes.append(QStringLiteral("remove"));
        if (failWith != 0)
            return WriteResult::failed(failWith, QStringLiteral("cannot remove the autostart entry"));
        program.clear();
        return WriteResult::ok();
    }
    bool exists() const override { return !program.isEmpty(); }
    Inspection inspect(const QString& programPath) const override
    {
        Inspection seen;
        if (!program.isEmpty()) {
            seen.verdict =
                program == programPath ? Inspection::Verdict::StartsProgram : Inspection::Verdict::OtherProgram;
            seen.startedProgram = program;
        }
        return seen;
    }
    QString program; // the program the entry starts; empty: no entry
    QStringList changes;
    int failWith = 0; // errno every change fails with; 0: they succeed
};
