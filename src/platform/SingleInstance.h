#pragma once

#include <QObject>

// One running copy of the program per user. The first start becomes the
// primary instance; a later start asks the primary to come to the front and
// then ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SingleInstance() override = default;

    // True when this process is now the one primary instance.
    virtual bool becomePrimary() = 0;
    // Asks the primary instance to bring its window forward. True when it answered.
    virtual bool activatePrimary() = 0;

signals:
    // The primary instance was asked by a later start to show itself.
    void activationRequested();
};
