"use strict";
// The bell page: polls the state once a second and draws it with textContent
// only, so nothing the server sends is ever read as markup.
(function () {
  const $ = (id) => document.getElementById(id);
  let csrf = "";
  let timer = null;
  let showLines = false;
  let role = "";
  let day = null;
  let ranges = [];

  function show(loggedIn) {
    $("masuk").hidden = loggedIn;
    $("utama").hidden = !loggedIn;
    if (!loggedIn) {
      role = "";
      $("kalender").hidden = true;
    }
    if (!loggedIn) $("sandi").focus();
  }

  function countdown(seconds) {
    const h = Math.floor(seconds / 3600);
    const m = Math.floor((seconds % 3600) / 60);
    const s = seconds % 60;
    const two = (n) => String(n).padStart(2, "0");
    return (h > 0 ? h + ":" + two(m) : String(m)) + ":" + two(s);
  }

  function statusText(bell) {
    switch (bell.status) {
      case "berbunyi": return "berbunyi";
      case "gagal": return "gagal: " + bell.alasan;
      case "lewat": return "lewat";
      case "berikut": return "berikutnya";
      default: return "";
    }
  }

  function drawBells(bells) {
    const list = $("daftarBel");
    const items = bells.map((bell) => {
      const li = document.createElement("li");
      li.className = bell.status;
      const time = document.createElement("span");
      time.className = "waktu";
      time.textContent = bell.jam;
      const note = document.createElement("span");
      note.className = "ket";
      note.textContent = bell.ket;
      const status = document.createElement("span");
      status.className = "status";
      status.textContent = statusText(bell);
      li.append(time, note, status);
      return li;
    });
    list.replaceChildren(...items);
    $("tanpaBel").hidden = bells.length > 0;
  }

  function drawCheck(check) {
    if (!check || !check.siap) {
      $("ringkasanPeriksa").textContent = "Sedang memeriksa…";
      $("barisPeriksa").replaceChildren();
      return;
    }
    $("ringkasanPeriksa").textContent = (check.masalah === 0 ? "Tidak ada masalah" : check.masalah + " masalah") +
      " (diperiksa " + check.waktu + ")";
    const items = check.baris.map((line) => {
      const li = document.createElement("li");
      if (line.masalah) li.className = "masalah";
      li.textContent = line.teks;
      return li;
    });
    $("barisPeriksa").replaceChildren(...items);
    $("barisPeriksa").hidden = !showLines;
  }

  function draw(state) {
    csrf = state.csrf;
    $("jam").textContent = state.jam;
    $("tanggal").textContent = state.tanggal;
    $("namaJadwal").textContent = state.jadwal;
    const next = state.berikutnya;
    $("berikutnya").textContent = next
      ? "Bel berikutnya " + next.jam + (next.ket ? " — " + next.ket : "") + ", dalam " + countdown(next.sisaDetik)
      : "";
    drawBells(state.bel);
    drawCheck(state.periksa);
    drawDayOff(state.libur, state.tanggal);
    if (state.peran !== role) {
      role = state.peran;
      $("kalender").hidden = role !== "administrator";
      if (role === "administrator") loadCalendar();
    }
  }

  // "Liburkan hari ini" on a school day; "Batalkan libur hari ini" on a day off
  // one of these buttons made; a holiday the school typed is only explained.
  function drawDayOff(dayOff, date) {
    day = date;
    const holiday = !!(dayOff && dayOff.hariIni);
    $("liburkan").hidden = holiday;
    $("batalLibur").hidden = !holiday || !dayOff.bisaDibatalkan;
    $("keteranganLibur").textContent = holiday && !dayOff.bisaDibatalkan ? dayOff.alasan : "";
  }

  function drawCalendar(answer) {
    ranges = answer.rentang;
    const items = ranges.map((range) => {
      const li = document.createElement("li");
      const text = document.createElement("span");
      const days = document.createElement("span");
      days.className = "hari";
      days.textContent = range.hari;
      text.append(days, range.jadwal + (range.ket ? " — " + range.ket : ""));
      const commands = document.createElement("span");
      commands.className = "perintah";
      const change = document.createElement("button");
      change.type = "button";
      change.className = "kecil ubah";
      change.textContent = "Ubah";
      change.addEventListener("click", () => openRange(range));
      const remove = document.createElement("button");
      remove.type = "button";
      remove.className = "kecil hapus";
      remove.textContent = "Hapus";
      remove.addEventListener("click", () => {
        if (window.confirm("Hapus " + range.hari + " (" + range.jadwal + ") dari kalender?"))
          act("/api/kalender/hapus", { id: range.id }, "Rentang dihapus.").then(loadCalendar);
      });
      commands.append(change, remove);
      li.append(text, commands);
      return li;
    });
    $("daftarRentang").replaceChildren(...items);
    $("tanpaRentang").hidden = ranges.length > 0;
    const options = answer.jadwal.map((name) => {
      const option = document.createElement("option");
      option.value = name;
      option.textContent = name;
      return option;
    });
    $("jadwalRentang").replaceChildren(...options);
  }

  async function loadCalendar() {
    try {
      const response = await fetch("/api/kalender", { credentials: "same-origin", cache: "no-store" });
      const answer = await response.json();
      if (response.ok) drawCalendar(answer);
      else say(answer.kesalahan || "Kalender tidak dapat dibaca.", false);
    } catch (e) {
      say("Komputer bel tidak terjangkau.", false);
    }
  }

  function today() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return now.getFullYear() + "-" + two(now.getMonth() + 1) + "-" + two(now.getDate());
  }

  function openRange(range) {
    $("judulRentang").textContent = range ? "Ubah Kalender" : "Tambah Kalender";
    $("formRentang").dataset.id = range ? range.id : "0";
    $("mulaiRentang").value = range ? range.mulai : today();
    $("sampaiRentang").value = range ? range.sampai : today();
    const select = $("jadwalRentang");
    const name = range ? range.jadwal : "LIBUR";
    if (![...select.options].some((option) => option.value === name)) {
      const option = document.createElement("option");
      option.value = name;
      option.textContent = name;
      select.append(option);
    }
    select.value = name;
    $("ketRentang").value = range ? range.ket : "";
    $("formRentang").hidden = false;
    $("mulaiRentang").focus();
  }

  async function poll() {
    try {
      const response = await fetch("/api/keadaan", { credentials: "same-origin", cache: "no-store" });
      if (response.status === 401) {
        stopPolling();
        show(false);
        return;
      }
      if (response.ok) {
        draw(await response.json());
        show(true);
      }
    } catch (e) {
      $("pesan").textContent = "Komputer bel tidak terjangkau.";
    }
  }

  function startPolling() {
    if (!timer) timer = setInterval(poll, 1000);
    poll();
  }

  function stopPolling() {
    clearInterval(timer);
    timer = null;
  }

  async function post(path, fields) {
    const body = new URLSearchParams(fields || {});
    const response = await fetch(path, {
      method: "POST",
      credentials: "same-origin",
      headers: { "X-CSRF-Token": csrf, "Content-Type": "application/x-www-form-urlencoded" },
      body: body.toString(),
    });
    let answer = {};
    try { answer = await response.json(); } catch (e) { /* an empty answer */ }
    return { ok: response.ok, status: response.status, answer: answer };
  }

  function say(text, good) {
    $("pesan").textContent = text;
    $("pesan").className = good ? "pesan baik" : "pesan";
  }

  // Sends a change; true when it was made. The server's own words win over done.
  async function act(path, fields, done) {
    try {
      const result = await post(path, fields);
      if (result.status === 401) { show(false); return false; }
      say(result.ok ? (result.answer.pesan || done) : (result.answer.kesalahan || "Gagal."), result.ok);
      poll();
      return result.ok;
    } catch (e) {
      say("Komputer bel tidak terjangkau.", false);
      return false;
    }
  }

  $("formMasuk").addEventListener("submit", async (event) => {
    event.preventDefault();
    $("tombolMasuk").disabled = true;
    try {
      const response = await fetch("/api/masuk", {
        method: "POST",
        credentials: "same-origin",
        headers: { "Content-Type": "application/x-www-form-urlencoded" },
        body: new URLSearchParams({ sandi: $("sandi").value }).toString(),
      });
      const answer = await response.json();
      if (response.ok) {
        csrf = answer.csrf;
        $("sandi").value = "";
        $("pesanMasuk").textContent = "";
        startPolling();
      } else {
        $("pesanMasuk").textContent = answer.kesalahan || "Gagal masuk.";
      }
    } catch (e) {
      $("pesanMasuk").textContent = "Komputer bel tidak terjangkau.";
    }
    $("tombolMasuk").disabled = false;
  });

  $("bel1").addEventListener("click", () => act("/api/bel", { bel: "1" }, "Bel 1 dibunyikan."));
  $("bel2").addEventListener("click", () => act("/api/bel", { bel: "2" }, "Bel 2 dibunyikan."));
  $("hentikan").addEventListener("click", () => act("/api/hentikan", {}, "Bunyi dihentikan."));
  $("ulangiPeriksa").addEventListener("click", () => act("/api/periksa", {}, "Pemeriksaan dimulai."));
  $("rincianPeriksa").addEventListener("click", () => {
    showLines = !showLines;
    $("barisPeriksa").hidden = !showLines;
  });
  $("liburkan").addEventListener("click", () => {
    if (window.confirm("Liburkan hari ini, " + day + "?\nBel terjadwal hari ini tidak akan berbunyi."))
      act("/api/libur", {}, "Hari ini diliburkan.").then(() => { if (role === "administrator") loadCalendar(); });
  });
  $("batalLibur").addEventListener("click", () => {
    act("/api/batal-libur", {}, "Libur hari ini dibatalkan.").then(() => {
      if (role === "administrator") loadCalendar();
    });
  });
  $("tambahRentang").addEventListener("click", () => openRange(null));
  $("batalRentang").addEventListener("click", () => { $("formRentang").hidden = true; });
  $("formRentang").addEventListener("submit", async (event) => {
    event.preventDefault();
    const saved = await act("/api/kalender/simpan", {
      id: $("formRentang").dataset.id,
      mulai: $("mulaiRentang").value,
      sampai: $("sampaiRentang").value,
      jadwal: $("jadwalRentang").value,
      ket: $("ketRentang").value,
    }, "Rentang disimpan.");
    if (saved) {
      $("formRentang").hidden = true;
      loadCalendar();
    }
  });
  $("keluar").addEventListener("click", async () => {
    role = "";
    $("kalender").hidden = true;
    await post("/api/keluar");
    stopPolling();
    show(false);
  });

  startPolling();
})();
