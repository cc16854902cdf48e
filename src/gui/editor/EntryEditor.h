#pragma once

#include "shell/Services.h"
#include "store/BellEntry.h"
#include "store/CalendarRange.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The frame "Atur Jadwal" (FrAtur) over the schedule list: new entries for
// any number of days at once, or a change of the clicked entry's time, sound
// and description. The time fields take two digits each and move on by
// themselves; the sound comes from the program's Sound folder or any file.
class EntryEditor : public QGroupBox
{
    Q_OBJECT
public:
    enum class Mode
    {
        New,
        Change
    };

    explicit EntryEditor(Services& services, QWidget* parent = nullptr);

    // "&Baru": an empty frame for new entries.
    void openNew();
    // "&Ganti": the clicked entry, whose day cannot be changed.
    void openChange();
    // "&Tutup": empties the fields and hides the frame.
    void closeFrame();
    // "&Simpan" and Enter in the description.
    void save();

    // The clicked entry of the list, into the fields (the frame stays as it is).
    void loadEntry(const BellEntry& entry);
    void setSelectedId(qint64 id) { m_selectedId = id; }
    qint64 selectedId() const { return m_selectedId; }
    Mode mode() const { return m_mode; }
    // The timetable the saves go into (REGULER unless told).
    void setTimetable(const QString& name) { m_timetable = name; }

    // The prompt item and the mp3 files of the Sound folder; the prompt selected.
    void fillSoundChoices();
    // The prompt item and the folder's ordinary files matching the pattern ("mp3" means "*.mp3").
    void listSoundFiles(const QString& folder, const QString& pattern);
    // Where the sound choices come from: the program folder's Sound, in whatever case it is written.
    QString soundFolder() const;

    // Something typed in the open frame that no save has stored yet: a new entry's fields, or
    // a change that differs from the entry as it was loaded. A hidden frame holds nothing typed.
    bool hasUnsavedInput() const;

    // Said when a change would overwrite an entry another program changed since it was opened.
    static QString staleEntryText();

    // The last of the frame's controls in the tab order; the day filter follows it.
    QWidget* lastInTabOrder() const;

signals:
    // A save stored something: the list must be rebuilt.
    void saved();
    // The frame was shown or hidden.
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void setShown(bool shown);
    // Every field, the sound included.
    void emptyFields();
    void emptyTimeAndDescription();
    QList<QListWidgetItem*> checkedDays() const;
    // Time, sound path and description as the fields show them.
    QStringList shownFields() const;
    void showSoundOfPath();
    void focusIfShown(QWidget* widget);
    void hourChanged(const QString& text);
    void minuteChanged(const QString& text);
    void checkAll(bool checked);
    void soundChosen(int index);
    void browse();
    void play();
    bool timeFieldsValid() const;
    // hh:mm:ss as the three fields hold it.
    QString typedTime() const;
    // The entry being changed is still in the schedule as it was loaded:
    // another program may have replaced the file since. Throws DatabaseError.
    bool stillAsLoaded();
    // The new-mode save's inserts; false when it stopped.
    bool insertCheckedDays(const QString& time);

    Services& m_services;
    QString m_timetable = CalendarRange::kRegular;
    Mode m_mode = Mode::Change;
    qint64 m_selectedId = 0;
    // The clicked entry as it was read.
    BellEntry m_loaded;
    // The fields as that entry filled them, to tell a change typed since.
    QStringList m_shownAtLoad;
    // The sound a new entry's save left chosen for the next one: no typing of its own.
    QString m_keptSound;

    QListWidget* m_days;
    QCheckBox* m_all;
    QLineEdit* m_hour;
    QLineEdit* m_minute;
    QLineEdit* m_second;
    QComboBox* m_sounds;
    QPushButton* m_play;
    QPushButton* m_stop;
    QLineEdit* m_music;
    QPushButton* m_browse;
    QLineEdit* m_description;
    QPushButton* m_save;
    QPushButton* m_close;
};
