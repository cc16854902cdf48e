"use strict";
// The bell page: polls the state once a second and draws it with textContent
// only, so nothing the server sends is ever read as markup.
(function () {
  const $ = (id) => document.getElementById(id);
  let csrf = "";
  let timer = null;
  let showLines = false;

  function show(loggedIn) {
    $("masuk").hidden = loggedIn;
    $("utama").hidden = !loggedIn;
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

  async function act(path, fields, done) {
    try {
      const result = await post(path, fields);
      if (result.status === 401) { show(false); return; }
      say(result.ok ? done : (result.answer.kesalahan || "Gagal."), result.ok);
      poll();
    } catch (e) {
      say("Komputer bel tidak terjangkau.", false);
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
  $("keluar").addEventListener("click", async () => {
    await post("/api/keluar");
    stopPolling();
    show(false);
  });

  startPolling();
})();
