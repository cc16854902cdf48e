#!/usr/bin/env python3
"""The web page in a real headless browser (Chromium through its driver).

Runs the bell box (lakri-bel) from a copy of the program folder with its own
HOME and XDG folders, the web page switched on at a free port of 127.0.0.1 and
a staff password set; then logs in (a wrong password first), sees today's bells
(a note with markup in it shown as text), presses "Bel 1" and "Hentikan bunyi"
and finds both in the bell journal with the page as their source, makes today
a day off ("Hari ini libur") and cancels it again, sees a POST
without the CSRF token refused, checks the browser reported no script or
Content-Security-Policy error, and saves the page at 360x800 and 1280x800; then
logs in as the administrator, adds and removes a range in the calendar's list at
360 px wide, and saves that too.

Usage: web_browser_test.py PROGRAM_DIR SCREENSHOT_DIR [--shipped-schedule]
(--shipped-schedule keeps the shipped week, for the README's pictures.)
Exit status 77 (skipped) when Chromium, its driver or Selenium is missing.
"""
import datetime
import json
import os
import pathlib
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

try:
    from selenium import webdriver
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions as seen
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    print("python3-selenium is not installed; skipped")
    sys.exit(77)

STAFF_PASSWORD = "petugas-piket"
# The staff password as the program stores it (libsodium's Argon2id string), made once for this test.
STAFF_HASH = "$argon2id$v=19$m=65536,t=2,p=1$K3XhOd8Y9tP+f68VfQQWVw$qkbRaYIrX/efG+aeMlRw20KUvYEN3cV9V/XrmlrbuPk"
ADMIN_PASSWORD = "kepala-sekolah"
ADMIN_HASH = "$argon2id$v=19$m=65536,t=2,p=1$Qma4zlmkcbt1TydHatSRUg$ko4OJWdvgf0U/f3CTXWmt50UhpCYR5QoI4K4JhRT0a0"
DAY_NAMES = ["SENIN", "SELASA", "RABU", "KAMIS", "JUMAT", "SABTU", "MINGGU"]
MARKUP_NOTE = "<b>Istirahat</b> & \"tes\""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fail(text):
    print("FAILED:", text)
    sys.exit(1)


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    fail("waited %d s for %s" % (seconds, what))


def main():
    program_dir = pathlib.Path(sys.argv[1])
    shots = pathlib.Path(sys.argv[2])
    chromium = shutil.which("chromium")
    driver_path = shutil.which("chromedriver")
    if not chromium or not driver_path:
        print("chromium or chromium-driver is not installed; skipped")
        return 77
    shots.mkdir(parents=True, exist_ok=True)

    with tempfile.TemporaryDirectory(prefix="lakri-web-") as tmp:
        tmp = pathlib.Path(tmp)
        folder = tmp / "program"
        folder.mkdir()
        shutil.copy2(program_dir / "lakri-bel", folder / "lakri-bel")
        shutil.copy2(program_dir / "Lakri.db3", folder / "Lakri.db3")
        shutil.copytree(program_dir / "Sound", folder / "Sound")
        # Today's bells: one past, and the rest of the day, one note with markup in it.
        now = datetime.datetime.now()
        today = DAY_NAMES[now.weekday()]
        shipped = "--shipped-schedule" in sys.argv
        if not shipped:
            with sqlite3.connect(folder / "Lakri.db3") as db:
                db.execute("DELETE FROM Data WHERE id > 0")
                for number, (moment, note) in enumerate(
                    [(now - datetime.timedelta(hours=1), "Sudah lewat"),
                     (now + datetime.timedelta(minutes=30), MARKUP_NOTE),
                     (now + datetime.timedelta(minutes=90), "Pulang")], start=1):
                    if moment.date() != now.date():
                        continue
                    db.execute("INSERT INTO Data VALUES (?, ?, 'Sound/Pembuka.mp3', ?, ?, ?)",
                               (today, moment.strftime("%H:%M:%S"), note, now.weekday() + 1, number))

        home = tmp / "home"
        config = home / ".config"
        state = home / ".local" / "state"
        runtime = tmp / "runtime"
        for d in (config / "Lakri", state, runtime, home / ".cache"):
            d.mkdir(parents=True, exist_ok=True)
        runtime.chmod(0o700)
        port = free_port()
        (config / "Lakri" / "settings.json").write_text(json.dumps({"Config": {
            "Jaringan": "Y", "JaringanPort": str(port), "JaringanAlamat": "127.0.0.1",
            "SoundSink": "fakesink sync=true"}}))
        registry = config / "Lakri" / "registry.json"
        shell = {"values": {"PaswdWeb": {"type": "REG_SZ", "data": STAFF_HASH},
                             "PaswdV": {"type": "REG_SZ", "data": ADMIN_HASH}}}
        registry.write_text(json.dumps(
            {"keys": {"Software": {"keys": {"Microsoft": {"keys": {"Layer": {"keys": {"Shell": shell}}}}}}}}))
        registry.chmod(0o600)
        environment = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(config), XDG_STATE_HOME=str(state),
                           XDG_CACHE_HOME=str(home / ".cache"), XDG_RUNTIME_DIR=str(runtime),
                           LC_TIME="id_ID.UTF-8", QT_LOGGING_RULES="lakri.web.debug=true")
        journal = state / "Lakri" / "jurnal-bel.log"
        log = open(tmp / "lakri-bel.log", "w")
        box = subprocess.Popen([str(folder / "lakri-bel")], env=environment, stdout=log, stderr=subprocess.STDOUT)
        browser = None
        try:
            def serving():
                with socket.socket() as s:
                    return s.connect_ex(("127.0.0.1", port)) == 0
            wait_for(serving, 20, "the bell box to serve the page")

            options = webdriver.ChromeOptions()
            options.binary_location = chromium
            options.add_argument("--headless=new")
            # CI runs as root, where Chromium refuses to start inside its sandbox.
            options.add_argument("--no-sandbox")
            options.add_argument("--disable-dev-shm-usage")
            options.add_argument("--window-size=360,800")
            options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
            browser = webdriver.Chrome(service=webdriver.ChromeService(executable_path=driver_path)
                                       if hasattr(webdriver, "ChromeService")
                                       else webdriver.chrome.service.Service(driver_path), options=options)
            wait = WebDriverWait(browser, 15)
            browser.get("http://127.0.0.1:%d/" % port)

            # A wrong password is refused, the right one logs in.
            wait.until(seen.visibility_of_element_located((By.ID, "sandi"))).send_keys("salah-sekali")
            browser.find_element(By.ID, "tombolMasuk").click()
            wait.until(seen.text_to_be_present_in_element((By.ID, "pesanMasuk"), "Password salah."))
            field = browser.find_element(By.ID, "sandi")
            field.clear()
            field.send_keys(STAFF_PASSWORD)
            browser.find_element(By.ID, "tombolMasuk").click()
            wait.until(seen.visibility_of_element_located((By.ID, "utama")))
            wait.until(lambda b: "Jadwal hari ini: REGULER" in b.find_element(By.ID, "namaJadwal").text)
            wait.until(lambda b: len(b.find_elements(By.CSS_SELECTOR, "#daftarBel li")) >= 1)
            rows = [li.text for li in browser.find_elements(By.CSS_SELECTOR, "#daftarBel li")]
            print("bells shown:", rows)
            if not shipped and now.hour < 23 and not any(MARKUP_NOTE in row for row in rows):
                fail("the note with markup is not shown as text: %r" % rows)
            if browser.find_elements(By.CSS_SELECTOR, "#daftarBel b"):
                fail("a note's markup became an element")
            if not shipped and now.hour < 23:
                wait.until(lambda b: "Bel berikutnya" in b.find_element(By.ID, "berikutnya").text)
            clock_before = browser.find_element(By.ID, "jam").text
            wait.until(lambda b: b.find_element(By.ID, "jam").text != clock_before)  # ticking
            wait.until(lambda b: "diperiksa" in b.find_element(By.ID, "ringkasanPeriksa").text
                       or "Tidak ada masalah" in b.find_element(By.ID, "ringkasanPeriksa").text)

            # "Bel 1" and "Hentikan bunyi" reach the bell box, journaled with the page as their source.
            browser.find_element(By.ID, "bel1").click()
            wait.until(seen.text_to_be_present_in_element((By.ID, "pesan"), "Bel 1 dibunyikan."))

            def journal_has(kind, *fields):
                if not journal.exists():
                    return False
                for line in journal.read_text().splitlines():
                    parts = line.split("\t")
                    if len(parts) > 1 and parts[1] == kind and all(f in parts for f in fields):
                        return line
                return False
            print(wait_for(lambda: journal_has("bel-manual", "sumber=web", "alamat=127.0.0.1"), 15,
                           "the manual bell in the journal"))
            browser.find_element(By.ID, "hentikan").click()
            wait.until(seen.text_to_be_present_in_element((By.ID, "pesan"), "Bunyi dihentikan."))
            print(wait_for(lambda: journal_has("bunyi-dihentikan", "sumber=web", "alamat=127.0.0.1"), 15,
                           "the stop in the journal"))

            # "Liburkan hari ini" (the page asks first) silences today's bells; on that day off the page
            # offers "Batalkan libur hari ini", which rings them again. Both are journaled from the page.
            wait.until(seen.visibility_of_element_located((By.ID, "liburkan"))).click()
            wait.until(seen.alert_is_present()).accept()
            wait.until(lambda b: "Hari ini libur" in b.find_element(By.ID, "namaJadwal").text)
            wait.until(seen.visibility_of_element_located((By.ID, "batalLibur")))
            if browser.find_element(By.ID, "liburkan").is_displayed():
                fail("a day off still offers \"Liburkan hari ini\"")
            print(wait_for(lambda: journal_has("kalender", "ubah=libur-hari-ini", "sumber=web", "alamat=127.0.0.1"),
                           15, "the day off in the journal"))
            browser.find_element(By.ID, "batalLibur").click()
            wait.until(lambda b: "Jadwal hari ini: REGULER" in b.find_element(By.ID, "namaJadwal").text)
            wait.until(seen.visibility_of_element_located((By.ID, "liburkan")))
            print(wait_for(lambda: journal_has("kalender", "ubah=batal-libur", "sumber=web", "alamat=127.0.0.1"),
                           15, "the cancel in the journal"))
            if browser.find_elements(By.CSS_SELECTOR, "#kalender:not([hidden])"):
                fail("staff see the administrator's calendar")

            # A POST without the session's token changes nothing.
            status = browser.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "fetch('/api/bel', {method: 'POST', credentials: 'same-origin',"
                " headers: {'Content-Type': 'application/x-www-form-urlencoded'}, body: 'bel=2'})"
                ".then(r => done(r.status), e => done(String(e)));")
            if status != 403:
                fail("a POST without the CSRF token got %r" % status)

            browser.execute_script("window.scrollTo(0, 0)")
            time.sleep(1.2)
            browser.save_screenshot(str(shots / "web-360.png"))
            browser.set_window_size(1280, 800)
            browser.find_element(By.ID, "rincianPeriksa").click()
            if not browser.find_element(By.ID, "barisPeriksa").is_displayed():
                fail("the check's lines do not show on demand")
            browser.execute_script("window.scrollTo(0, 0)")
            time.sleep(1.2)
            browser.save_screenshot(str(shots / "web-1280.png"))

            # The administrator's login adds the calendar's list: a range added, shown, removed, at 360 px wide.
            browser.set_window_size(360, 800)
            browser.find_element(By.ID, "rincianPeriksa").click()  # the check's lines folded again
            browser.find_element(By.ID, "keluar").click()
            field = wait.until(seen.visibility_of_element_located((By.ID, "sandi")))
            field.send_keys(ADMIN_PASSWORD)
            browser.find_element(By.ID, "tombolMasuk").click()
            wait.until(seen.visibility_of_element_located((By.ID, "kalender")))
            browser.find_element(By.ID, "tambahRentang").click()
            start = now.date() + datetime.timedelta(days=10)
            for name, value in (("mulaiRentang", start), ("sampaiRentang", start + datetime.timedelta(days=6))):
                browser.execute_script("arguments[0].value = arguments[1]", browser.find_element(By.ID, name),
                                       value.isoformat())
            range_note = "Libur akhir semester" if shipped else MARKUP_NOTE
            browser.find_element(By.ID, "ketRentang").send_keys(range_note)
            browser.find_element(By.ID, "simpanRentang").click()
            wait.until(lambda b: any(range_note in li.text
                                     for li in b.find_elements(By.CSS_SELECTOR, "#daftarRentang li")))
            if browser.find_elements(By.CSS_SELECTOR, "#daftarRentang b"):
                fail("a range's note became markup")
            wait.until(seen.invisibility_of_element_located((By.ID, "formRentang")))
            print(wait_for(lambda: journal_has("kalender", "ubah=tambah", "jadwal=LIBUR", "sumber=web"), 15,
                           "the added range in the journal"))
            width = browser.execute_script("return document.documentElement.scrollWidth")
            if width > 360:
                fail("the administrator's page is %d px wide at 360" % width)
            browser.execute_script("document.getElementById('kalender').scrollIntoView()")
            time.sleep(1.2)
            browser.save_screenshot(str(shots / "web-kalender-360.png"))
            browser.find_element(By.CSS_SELECTOR, "#daftarRentang li button.hapus").click()
            wait.until(seen.alert_is_present()).accept()
            wait.until(lambda b: not b.find_elements(By.CSS_SELECTOR, "#daftarRentang li"))
            print(wait_for(lambda: journal_has("kalender", "ubah=hapus", "sumber=web"), 15,
                           "the removed range in the journal"))

            # Refusals the page caused on purpose show as failed loads; nothing else may.
            expected = ("status of 401", "status of 403")
            entries = browser.get_log("browser")
            errors = [e for e in entries if e["level"] == "SEVERE" and not any(x in e["message"] for x in expected)]
            violations = [e for e in entries if "Content Security Policy" in e["message"]]
            if errors or violations:
                fail("the browser reported: %r" % (errors + violations))
            print("screenshots in", shots)
        finally:
            if browser:
                browser.quit()
            box.send_signal(signal.SIGTERM)
            try:
                box.wait(10)
            except subprocess.TimeoutExpired:
                box.kill()
            log.close()
            print((tmp / "lakri-bel.log").read_text()[-3000:])
    print("PASSED")
    return 0


if __name__ == "__main__":
    sys.exit(main())
