#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class DatabaseError;

enum class BoxIcon
{
    None,
    Information,
    Exclamation,
    Stop,
    Question
};
enum class BoxButtons
{
    Ok,
    YesNo
};
enum class BoxAnswer
{
    Ok,
    Yes,
    No
};

// A one-line question whose answer is typed behind a mask (the password).
struct MaskedRequest
{
    QString prompt;
    QString title;
    QString defaultText;
    QString mask;
    int maxLength = 0;
    bool digitsOnly = false;
};

struct MaskedAnswer
{
    QString text;
    bool cancelled = false;
};

// The common file dialog: pick a file to open or a name to save under.
struct FileRequest
{
    enum class Mode
    {
        Open,
        Save
    };
    Mode mode = Mode::Open;
    QString title;
    QString folder; // where the dialog starts
    QString filter; // Qt name filter, for example "Database (*.db3)"
};

struct BoxRequest
{
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    QString title; // empty: the program title
    QString text;
    BoxAnswer defaultAnswer = BoxAnswer::Yes; // the button Enter presses in a Yes/No question
};

// Every message box of the program goes through here, so a test can answer
// in advance instead of hanging on a modal box.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    // Shows the box and waits for the user's answer.
    virtual BoxAnswer show(const BoxRequest& request) = 0;
    // Asks for a masked line and waits for it.
    virtual MaskedAnswer askMasked(const MaskedRequest& request) = 0;
    // Shows the file dialog and waits; the chosen path, or empty when cancelled.
    virtual QString chooseFile(const FileRequest& request) = 0;

    // The clock window: every box is a dialog of the window that is active, or of the clock.
    void setOwner(QWidget* owner) { m_owner = owner; }

    // The title of boxes that have none of their own.
    void setProgramTitle(const QString& title) { m_programTitle = title; }
    QString programTitle() const { return m_programTitle; }

    // The error box: number " - " description, exclamation icon, one OK button.
    // The description is shown as given: it must already be Indonesian.
    void errorBox(int number, const QString& description);
    static QString errorText(int number, const QString& description);
    // The same for a failure: its number and what it means in Indonesian. The
    // original English text is for the log, never for the box.
    void errorBox(const DatabaseError& error);
    static QString errorText(const DatabaseError& error);
    // Yes/No question titled "Confirm"; true on Yes. Where saying Yes by mistake would lose
    // something, No is the default.
    bool confirm(const QString& question, BoxAnswer defaultAnswer = BoxAnswer::Yes);
    // A problem with what the user typed.
    void information(const QString& text, const QString& title = QStringLiteral("Informasi"));
    // What the user changed was not stored: what says so, then why (ErrorText) and the system's number.
    void notStored(const QString& what, int errnoValue, const QString& title = QString());
    static QString notStoredText(const QString& what, int errnoValue);

protected:
    QString titleOf(const BoxRequest& request) const
    {
        return request.title.isEmpty() ? m_programTitle : request.title;
    }
    // The window a new box belongs to: the open modal dialog, else the active
    // window, else the clock. Never none: a box of its own would have a taskbar
    // entry and no tie to the program's windows.
    QWidget* boxParent() const;
    // A new box stays on top while the clock does, so that the clock never covers its text;
    // and always in a program without a clock of its own (a second start), whose box may open
    // under the running copy's clock. Before the box is shown.
    void keepAboveClock(QWidget* box) const;

private:
    QString m_programTitle = QStringLiteral("Lakri");
    QPointer<QWidget> m_owner;
};

// Real, modal QMessageBox dialogs.
class QtMessageBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(const BoxRequest& request) override;
    MaskedAnswer askMasked(const MaskedRequest& request) override;
    QString chooseFile(const FileRequest& request) override;
};
