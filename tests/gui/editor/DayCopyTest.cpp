/*
 * Tests copying one day's bell entries to another day through the copy frame of the schedule tab.
 * The helpers find controls by their object names, open the frame on the day chosen in the filter,
 * and queue the answer to the confirm box before pressing the copy button. The tests cover the
 * days offered, repeated copies, copying a day onto itself, a refused copy, a missing target and a
 * failing insert.
 */
#include "ScheduleTabFixture.h"

#include <QGroupBox>

namespace {

// Combo2 is the source day, Combo3 the target day, and Label9 holds the target's day number.
class DayCopyTest : public ScheduleTabTest
{
protected:
    QComboBox* source() const { return find<QComboBox>("Combo2"); }
    QComboBox* target() const { return find<QComboBox>("Combo3"); }
    QGroupBox* frame() const { return find<QGroupBox>("FrCopy"); }
    QString targetNumber() const { return find<QLabel>("Label9")->text(); }
    // The frame opens on whatever day the filter shows, so the filter day is chosen first.
    void openOn(const QString& day)
    {
        chooseDay(day);
        button("Command8")->click();
    }
    // The confirm box takes its reply from program.boxes.answers, so the answer has to be queued
    // before the click.
    void copyAnswering(BoxAnswer answer)
    {
        program.boxes.answers = {answer};
        button("Command10")->click();
    }
};

// Each case gives the filter day, the source and target days expected and the number shown. The
// target is the day after the source, and MINGGU has no next day.
TEST_F(DayCopyTest, OpensOnTheFilterDayAndTheNextOne)
{
    const struct
    {
        const char* filter;
        const char* source;
        const char* target;
        const char* number;
    } cases[] = {{"SENIN", "SENIN", "SELASA", "2"}, {"SABTU", "SABTU", "MINGGU", "7"}, {"MINGGU", "MINGGU", "", "7"}};
    for (const auto& c : cases) {
        openOn(QString::fromLatin1(c.filter));
        EXPECT_FALSE(frame()->isHidden()) << c.filter;
        EXPECT_EQ(frame()->title(), "Copy Jadwal");
        EXPECT_FALSE(list()->isVisible()) << "the frame covers the list";
        EXPECT_EQ(source()->currentText(), c.source) << c.filter;
        EXPECT_EQ(target()->currentText(), c.target) << c.filter;
        EXPECT_EQ(targetNumber(), c.number) << c.filter << ": no target keeps the last number";
        EXPECT_EQ(target()->count(), 7);
        EXPECT_TRUE(find<QLabel>("Label9")->isHidden());
        // Command13 closes the frame, so each case opens it afresh.
        button("Command13")->click(); // "&Batal"
        EXPECT_TRUE(frame()->isHidden());
        EXPECT_TRUE(list()->isVisible());
    }
}

TEST_F(DayCopyTest, CopiesEveryEntryOnceEachTime)
{
    // The counts are taken before any copy, so the check after two copies can add exactly two to
    // each Monday entry.
    const QStringList monday = stored("SENIN");
    const QStringList tuesdayBefore = stored("SELASA");
    ASSERT_EQ(monday.size(), 12);
    for (int round = 1; round <= 2; ++round) {
        openOn("SENIN");
        copyAnswering(BoxAnswer::Yes);
        EXPECT_EQ(program.boxes.shown().last().text, "Copy jadwal dari SENIN ke SELASA ?");
        EXPECT_EQ(program.boxes.shown().last().title, "Confirm");
        EXPECT_TRUE(frame()->isHidden());
    }
    // Nothing merged: each Monday entry twice beside Tuesday's own twelve.
    const QStringList tuesday = stored("SELASA");
    // 12 Tuesday entries plus 12 copies from each of the two rounds gives 36.
    EXPECT_EQ(tuesday.size(), 12 + 24);
    for (const QString& entry : monday)
        EXPECT_EQ(tuesday.count(entry), tuesdayBefore.count(entry) + 2) << entry.toStdString();
    EXPECT_EQ(filter()->currentText(), "SENIN") << "the list stays on the filter's day";

    // The copies carry the target's name and number, the source's time, sound and description, numbered in time order.
    const std::optional<BellEntry> first = timetable().entry(68);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->day, "SELASA");
    EXPECT_EQ(first->dayNumber, 2);
    EXPECT_EQ(first->time, "06:45:00");
    EXPECT_EQ(first->note, "PERSIAPAN UPACARA BENDERA");
    EXPECT_TRUE(first->sound.endsWith("/Pembuka.mp3"));
    ASSERT_TRUE(timetable().entry(79));
    EXPECT_EQ(timetable().entry(79)->note, "PULANG");

    // Onto itself: doubled once, the new entries not copied again.
    openOn("JUMAT");
    target()->setCurrentIndex(4);
    EXPECT_EQ(targetNumber(), "5");
    copyAnswering(BoxAnswer::Yes);
    // 18 is twice the Friday count, so the copy reads the source entries once before any insert
    // and never picks up the entries it has just added.
    EXPECT_EQ(stored("JUMAT").size(), 18);
}

TEST_F(DayCopyTest, NoCopiesNothingAndAMissingTargetIsAskedFor)
{
    openOn("RABU");
    copyAnswering(BoxAnswer::No);
    EXPECT_TRUE(frame()->isHidden());
    EXPECT_EQ(stored("KAMIS").size(), 12);

    openOn("MINGGU");
    // MINGGU has no following day, so the copy button only asks for a day and leaves the frame
    // open.
    button("Command10")->click();
    EXPECT_EQ(program.boxes.shown().last().text, "Silahkan tentukan Hari !");
    EXPECT_FALSE(frame()->isHidden());
    target()->setCurrentIndex(0);
    EXPECT_EQ(targetNumber(), "1");
    copyAnswering(BoxAnswer::Yes); // an empty day copies nothing and closes
    EXPECT_EQ(program.boxes.shown().last().text, "Copy jadwal dari MINGGU ke SENIN ?");
    EXPECT_TRUE(frame()->isHidden());
    // MINGGU holds no entries, so the Yes answer adds nothing and SENIN keeps its 12.
    EXPECT_EQ(stored("SENIN").size(), 12);
}

TEST_F(DayCopyTest, AFailingInsertIsReportedAndTheFrameStays)
{
    // refuseWrites makes the inserts fail. The box has the exclamation icon, the frame stays open,
    // and SELASA keeps exactly 12 entries.
    refuseWrites();
    openOn("SENIN");
    copyAnswering(BoxAnswer::Yes);
    EXPECT_EQ(program.boxes.shown().last().icon, BoxIcon::Exclamation);
    EXPECT_FALSE(frame()->isHidden());
    EXPECT_EQ(stored("SELASA").size(), 12);
}

} // namespace
