#pragma once

#include <QString>

// The warning about a wrong regional setting, behind a seam so tests can
// answer it.
class LocaleWarning
{
public:
    virtual ~LocaleWarning() = default;
    static QString text(const QString& country);
    // Shows the warning and returns when it has been closed.
    virtual void show(const QString& country) = 0;
};

class MessageBoxLocaleWarning final : public LocaleWarning
{
public:
    void show(const QString& country) override;
};
