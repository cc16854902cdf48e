-- The schedule shipped with Lakri: a demo week of an Indonesian school.
-- Built into Lakri.db3 at build time. Sounds are named relative to the program folder
-- (Sound/…), so the schedule rings wherever the folder is copied or installed.
--
-- Columns in this order are binding: the insert statement gives its values by position.
-- id is an INTEGER so that it compares with quoted numbers as a number.
CREATE TABLE Data (Hari TEXT, Jam TEXT, Data TEXT, Ket TEXT, idHr INTEGER, id INTEGER);
-- The clock looks the schedule up by time once a second; keep that cheap on long schedules.
CREATE INDEX DataJam ON Data (Jam);
-- Every insert numbers its entry as max(id)+1, and the editor fetches, changes and deletes by id.
CREATE INDEX DataId ON Data (id);

-- Reserved row: numbered 0, not a day name. It is never listed or matched and
-- survives deleting every entry, so max(id)+1 always gives a new entry a number.
INSERT INTO Data VALUES ('-', '00:00:00', '', 'CADANGAN', 0, 0);

INSERT INTO Data VALUES ('SENIN', '06:45:00', 'Sound/Pembuka.mp3', 'PERSIAPAN UPACARA BENDERA', 1, 1);
INSERT INTO Data VALUES ('SENIN', '07:00:00', 'Sound/Pembuka.mp3', 'UPACARA BENDERA', 1, 2);
INSERT INTO Data VALUES ('SENIN', '07:40:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-1', 1, 3);
INSERT INTO Data VALUES ('SENIN', '08:20:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-2', 1, 4);
INSERT INTO Data VALUES ('SENIN', '09:00:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-3', 1, 5);
INSERT INTO Data VALUES ('SENIN', '09:40:00', 'Sound/Penutup.mp3', 'ISTIRAHAT PERTAMA', 1, 6);
INSERT INTO Data VALUES ('SENIN', '10:00:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-4', 1, 7);
INSERT INTO Data VALUES ('SENIN', '10:40:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-5', 1, 8);
INSERT INTO Data VALUES ('SENIN', '11:20:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-6', 1, 9);
INSERT INTO Data VALUES ('SENIN', '12:00:00', 'Sound/Penutup.mp3', 'ISTIRAHAT KEDUA - SHOLAT DZUHUR', 1, 10);
INSERT INTO Data VALUES ('SENIN', '12:30:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-7', 1, 11);
INSERT INTO Data VALUES ('SENIN', '13:10:00', 'Sound/Penutup.mp3', 'PULANG', 1, 12);

INSERT INTO Data VALUES ('SELASA', '06:55:00', 'Sound/Pembuka.mp3', 'BEL PERSIAPAN MASUK', 2, 13);
INSERT INTO Data VALUES ('SELASA', '07:00:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-1', 2, 14);
INSERT INTO Data VALUES ('SELASA', '07:40:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-2', 2, 15);
INSERT INTO Data VALUES ('SELASA', '08:20:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-3', 2, 16);
INSERT INTO Data VALUES ('SELASA', '09:00:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-4', 2, 17);
INSERT INTO Data VALUES ('SELASA', '09:40:00', 'Sound/Penutup.mp3', 'ISTIRAHAT PERTAMA', 2, 18);
INSERT INTO Data VALUES ('SELASA', '10:00:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-5', 2, 19);
INSERT INTO Data VALUES ('SELASA', '10:40:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-6', 2, 20);
INSERT INTO Data VALUES ('SELASA', '11:20:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-7', 2, 21);
INSERT INTO Data VALUES ('SELASA', '12:00:00', 'Sound/Penutup.mp3', 'ISTIRAHAT KEDUA - SHOLAT DZUHUR', 2, 22);
INSERT INTO Data VALUES ('SELASA', '12:30:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-8', 2, 23);
INSERT INTO Data VALUES ('SELASA', '13:10:00', 'Sound/Penutup.mp3', 'PULANG', 2, 24);

INSERT INTO Data VALUES ('RABU', '06:55:00', 'Sound/Pembuka.mp3', 'BEL PERSIAPAN MASUK', 3, 25);
INSERT INTO Data VALUES ('RABU', '07:00:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-1', 3, 26);
INSERT INTO Data VALUES ('RABU', '07:40:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-2', 3, 27);
INSERT INTO Data VALUES ('RABU', '08:20:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-3', 3, 28);
INSERT INTO Data VALUES ('RABU', '09:00:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-4', 3, 29);
INSERT INTO Data VALUES ('RABU', '09:40:00', 'Sound/Penutup.mp3', 'ISTIRAHAT PERTAMA', 3, 30);
INSERT INTO Data VALUES ('RABU', '10:00:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-5', 3, 31);
INSERT INTO Data VALUES ('RABU', '10:40:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-6', 3, 32);
INSERT INTO Data VALUES ('RABU', '11:20:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-7', 3, 33);
INSERT INTO Data VALUES ('RABU', '12:00:00', 'Sound/Penutup.mp3', 'ISTIRAHAT KEDUA - SHOLAT DZUHUR', 3, 34);
INSERT INTO Data VALUES ('RABU', '12:30:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-8', 3, 35);
INSERT INTO Data VALUES ('RABU', '13:10:00', 'Sound/Penutup.mp3', 'PULANG', 3, 36);

INSERT INTO Data VALUES ('KAMIS', '06:55:00', 'Sound/Pembuka.mp3', 'BEL PERSIAPAN MASUK', 4, 37);
INSERT INTO Data VALUES ('KAMIS', '07:00:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-1', 4, 38);
INSERT INTO Data VALUES ('KAMIS', '07:40:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-2', 4, 39);
INSERT INTO Data VALUES ('KAMIS', '08:20:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-3', 4, 40);
INSERT INTO Data VALUES ('KAMIS', '09:00:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-4', 4, 41);
INSERT INTO Data VALUES ('KAMIS', '09:40:00', 'Sound/Penutup.mp3', 'ISTIRAHAT PERTAMA', 4, 42);
INSERT INTO Data VALUES ('KAMIS', '10:00:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-5', 4, 43);
INSERT INTO Data VALUES ('KAMIS', '10:40:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-6', 4, 44);
INSERT INTO Data VALUES ('KAMIS', '11:20:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-7', 4, 45);
INSERT INTO Data VALUES ('KAMIS', '12:00:00', 'Sound/Penutup.mp3', 'ISTIRAHAT KEDUA - SHOLAT DZUHUR', 4, 46);
INSERT INTO Data VALUES ('KAMIS', '12:30:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-8', 4, 47);
INSERT INTO Data VALUES ('KAMIS', '13:10:00', 'Sound/Penutup.mp3', 'PULANG', 4, 48);

INSERT INTO Data VALUES ('JUMAT', '06:55:00', 'Sound/Pembuka.mp3', 'BEL PERSIAPAN MASUK', 5, 49);
INSERT INTO Data VALUES ('JUMAT', '07:00:00', 'Sound/Pembuka.mp3', 'SENAM PAGI / KEGIATAN KEAGAMAAN', 5, 50);
INSERT INTO Data VALUES ('JUMAT', '07:30:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-1', 5, 51);
INSERT INTO Data VALUES ('JUMAT', '08:05:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-2', 5, 52);
INSERT INTO Data VALUES ('JUMAT', '08:40:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-3', 5, 53);
INSERT INTO Data VALUES ('JUMAT', '09:15:00', 'Sound/Penutup.mp3', 'ISTIRAHAT', 5, 54);
INSERT INTO Data VALUES ('JUMAT', '09:30:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-4', 5, 55);
INSERT INTO Data VALUES ('JUMAT', '10:05:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-5', 5, 56);
INSERT INTO Data VALUES ('JUMAT', '10:40:00', 'Sound/Penutup.mp3', 'PULANG - PERSIAPAN SHOLAT JUMAT', 5, 57);

INSERT INTO Data VALUES ('SABTU', '06:55:00', 'Sound/Pembuka.mp3', 'BEL PERSIAPAN MASUK', 6, 58);
INSERT INTO Data VALUES ('SABTU', '07:00:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-1', 6, 59);
INSERT INTO Data VALUES ('SABTU', '07:40:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-2', 6, 60);
INSERT INTO Data VALUES ('SABTU', '08:20:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-3', 6, 61);
INSERT INTO Data VALUES ('SABTU', '09:00:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-4', 6, 62);
INSERT INTO Data VALUES ('SABTU', '09:40:00', 'Sound/Penutup.mp3', 'ISTIRAHAT PERTAMA', 6, 63);
INSERT INTO Data VALUES ('SABTU', '10:00:00', 'Sound/Pembuka.mp3', 'MASUK - JAM PELAJARAN KE-5', 6, 64);
INSERT INTO Data VALUES ('SABTU', '10:40:00', 'Sound/Pembuka.mp3', 'PERGANTIAN JAM PELAJARAN KE-6', 6, 65);
INSERT INTO Data VALUES ('SABTU', '11:20:00', 'Sound/Pembuka.mp3', 'KEGIATAN EKSTRAKURIKULER', 6, 66);
INSERT INTO Data VALUES ('SABTU', '12:00:00', 'Sound/Penutup.mp3', 'PULANG', 6, 67);

