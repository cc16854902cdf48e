#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>

#include <mutex>

class BellService;
class LocaleInfo;

// What the web page shows of the bells, made on the engine's thread at every
// beat from the day's bells held in memory and the journal's outcomes, and
// read by the server's threads as a finished copy: the server never opens the
// schedule nor waits for the engine.
class PageState : public QObject
{
    Q_OBJECT
public:
    PageState(BellService& bells, LocaleInfo& locale, QObject* parent = nullptr);

    // Made anew for now (engine thread).
    void publish(const QDateTime& now);
    // A scheduled bell's outcome as the journal told it (engine thread).
    void noteOutcome(const QDateTime& due, bool rang, const QString& reason);
    // The last published state (any thread).
    QJsonObject current() const;
    // The date of the last published state (any thread): "today" for the page's calendar buttons.
    QDate today() const;

private:
    struct Outcome
    {
        bool rang = false;
        QString reason;
    };

    BellService& m_bells;
    LocaleInfo& m_locale;
    QDate m_outcomesDay;
    QHash<QString, Outcome> m_outcomes; // by "HH:MM:SS" of m_outcomesDay
    mutable std::mutex m_mutex;
    QJsonObject m_current;
    QDate m_today;
};
