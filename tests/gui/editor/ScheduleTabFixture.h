#pragma once

#include "editor/ScheduleTab.h"
#include "store/Database.h"
#include "store/Timetable.h"
#include "support/TestProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

// The schedule tab on its own window over a copy of the shipped schedule
// (SENIN to SABTU, 67 entries numbered 1 to 67; MINGGU has none).
class ScheduleTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.openSchedule();
        tab = std::make_unique<ScheduleTab>(program.services);
        tab->resize(400, 350);
        tab->show();
        QApplication::setActiveWindow(tab.get());
    }

    template <class T> T* find(const char* name) const
    {
        T* found = tab->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            ADD_FAILURE() << "no " << name;
        return found;
    }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    QComboBox* filter() const { return find<QComboBox>("Combo1"); }
    QTreeView* list() const { return find<QTreeView>("LV"); }
    int rows() const { return list()->model()->rowCount(); }
    QString countLine() const { return find<QLabel>("Label7")->text(); }

    // A column of the list, top to bottom.
    QStringList column(int index) const
    {
        QStringList texts;
        for (int i = 0; i < rows(); ++i)
            texts << list()->model()->index(i, index).data().toString();
        return texts;
    }
    void clickRow(int row) const
    {
        const QModelIndex index = list()->model()->index(row, 0);
        ASSERT_TRUE(index.isValid());
        list()->scrollTo(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
    }
    void chooseDay(const QString& day) const { filter()->setCurrentIndex(filter()->findText(day)); }

    Timetable timetable() { return program.connection.timetable(); }
    // The entries of one day as "Jam Ket" lines, straight from the database.
    QStringList stored(const QString& day)
    {
        QStringList lines;
        for (const BellEntry& entry : timetable().listDay(day))
            lines << entry.time + QLatin1Char(' ') + entry.note;
        return lines;
    }
    // Makes every change of the schedule fail from now on, as another program
    // holding the file's write lock does (reading still works).
    void refuseWrites()
    {
        writer = Database::openExisting(program.databasePath());
        writer->execute(QStringLiteral("BEGIN IMMEDIATE"));
    }

    TestProgram program;
    std::unique_ptr<ScheduleTab> tab;
    std::unique_ptr<Database> writer;
};
