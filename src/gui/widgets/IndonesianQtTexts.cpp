/*
 * Gives Qt's own built-in English texts, such as standard buttons, text-field context menus and
 * the file dialog, their Indonesian forms. translate looks up a fixed table by the exact source
 * text and ignores the context, the disambiguation and the count. A text that is not in the table
 * yields a null string, which a QTranslator returns to mean it has no translation, so Qt keeps its
 * English text. Keys match byte for byte, ampersand mnemonics and placeholders included, so
 * "Cancel" and "&Cancel" each need their own entry.
 */
#include "IndonesianQtTexts.h"

#include <QHash>

namespace {
// The table is a function-local static: it is built once on the first lookup and shared by every
// later call.
const QHash<QByteArray, QString>& texts()
{
    // Each translation keeps the %1 and \n of its key, so the arg() calls Qt makes after
    // translating still fill in the name.
    static const QHash<QByteArray, QString> table = {
        // Standard buttons (message boxes, button boxes, the file dialog).
        {"OK", QStringLiteral("OK")},
        {"&OK", QStringLiteral("&OK")},
        {"Cancel", QStringLiteral("Batal")},
        {"&Cancel", QStringLiteral("&Batal")},
        {"&Yes", QStringLiteral("&Ya")},
        {"Yes", QStringLiteral("Ya")},
        {"&No", QStringLiteral("&Tidak")},
        {"No", QStringLiteral("Tidak")},
        {"Yes to &All", QStringLiteral("Ya untuk &Semua")},
        {"N&o to All", QStringLiteral("T&idak untuk Semua")},
        {"Open", QStringLiteral("Buka")},
        {"&Open", QStringLiteral("&Buka")},
        {"Save", QStringLiteral("Simpan")},
        {"&Save", QStringLiteral("&Simpan")},
        {"Save All", QStringLiteral("Simpan Semua")},
        {"&Choose", QStringLiteral("&Pilih")},
        {"Close", QStringLiteral("Tutup")},
        {"&Close", QStringLiteral("&Tutup")},
        {"Close without Saving", QStringLiteral("Tutup tanpa Menyimpan")},
        {"Don't Save", QStringLiteral("Jangan Simpan")},
        {"Discard", QStringLiteral("Buang")},
        {"Abort", QStringLiteral("Hentikan")},
        {"Retry", QStringLiteral("Coba Lagi")},
        {"Ignore", QStringLiteral("Abaikan")},
        {"Help", QStringLiteral("Bantuan")},
        {"Apply", QStringLiteral("Terapkan")},
        {"Reset", QStringLiteral("Atur Ulang")},
        {"Restore Defaults", QStringLiteral("Kembalikan Bawaan")},
        {"Show Details...", QStringLiteral("Tampilkan Rincian...")},
        {"Hide Details...", QStringLiteral("Sembunyikan Rincian...")},
        // Context menus of text fields and text boxes.
        {"&Undo", QStringLiteral("&Urungkan")},
        {"&Redo", QStringLiteral("U&lang")},
        {"Cu&t", QStringLiteral("&Potong")},
        {"&Copy", QStringLiteral("&Salin")},
        {"Copy &Link Location", QStringLiteral("Salin &Alamat Tautan")},
        {"&Paste", QStringLiteral("&Tempel")},
        {"Delete", QStringLiteral("Hapus")},
        {"Select All", QStringLiteral("Pilih Semua")},
        // The file dialog.
        {"Look in:", QStringLiteral("Cari di:")},
        {"File &name:", QStringLiteral("&Nama berkas:")},
        {"Files of type:", QStringLiteral("Jenis berkas:")},
        {"Directory:", QStringLiteral("Folder:")},
        {"Back", QStringLiteral("Kembali")},
        {"Go back", QStringLiteral("Kembali")},
        {"Forward", QStringLiteral("Maju")},
        {"Go forward", QStringLiteral("Maju")},
        {"Parent Directory", QStringLiteral("Folder Induk")},
        {"Go to the parent directory", QStringLiteral("Ke folder induk")},
        {"Create New Folder", QStringLiteral("Buat Folder Baru")},
        {"Create a New Folder", QStringLiteral("Buat Folder Baru")},
        {"List View", QStringLiteral("Tampilan Daftar")},
        {"Change to list view mode", QStringLiteral("Tampilkan sebagai daftar")},
        {"Detail View", QStringLiteral("Tampilan Rinci")},
        {"Change to detail view mode", QStringLiteral("Tampilkan dengan rincian")},
        {"Sidebar", QStringLiteral("Bilah samping")},
        {"List of places and bookmarks", QStringLiteral("Daftar tempat dan penanda")},
        {"Files", QStringLiteral("Berkas")},
        {"Recent Places", QStringLiteral("Tempat Terakhir")},
        {"&Rename", QStringLiteral("&Ganti Nama")},
        {"&Delete", QStringLiteral("&Hapus")},
        {"Show &hidden files", QStringLiteral("Tampilkan berkas &tersembunyi")},
        {"&New Folder", QStringLiteral("Folder &Baru")},
        {"New Folder", QStringLiteral("Folder Baru")},
        {"All Files (*)", QStringLiteral("Semua Berkas (*)")},
        {"Are you sure you want to delete '%1'?", QStringLiteral("Yakin hendak menghapus '%1'?")},
        {"%1 already exists.\nDo you want to replace it?", QStringLiteral("%1 sudah ada.\nGanti berkas itu?")},
        {"%1\nFile not found.\nPlease verify the correct file name was given.",
         QStringLiteral("%1\nBerkas tidak ditemukan.\nPeriksa lagi nama berkasnya.")},
        {"%1\nDirectory not found.\nPlease verify the correct directory name was given.",
         QStringLiteral("%1\nFolder tidak ditemukan.\nPeriksa lagi nama foldernya.")},
        {"Name", QStringLiteral("Nama")},
        {"Size", QStringLiteral("Ukuran")},
        {"Type", QStringLiteral("Jenis")},
        {"Kind", QStringLiteral("Jenis")},
        {"Date Modified", QStringLiteral("Tanggal Diubah")},
        {"Computer", QStringLiteral("Komputer")},
        {"My Computer", QStringLiteral("Komputer Saya")},
        {"Folder", QStringLiteral("Folder")},
        {"File Folder", QStringLiteral("Folder")},
        {"Drive", QStringLiteral("Drive")},
        {"Unknown", QStringLiteral("Tidak dikenal")},
        {"%1 File", QStringLiteral("Berkas %1")},
    };
    // A reference to the static is returned, so no lookup copies the table.
    return table;
}
} // namespace

// The context, disambiguation and count parameters go unused. The same English text therefore gets
// one translation everywhere; for example, "Delete" in a text field's menu and in the file dialog
// are both "Hapus".
QString IndonesianQtTexts::translate(const char*, const char* sourceText, const char*, int) const
{
    // A null sourceText returns a null string without a lookup. A text missing from the table gets
    // value's default-constructed QString, which is also null.
    return sourceText ? texts().value(QByteArray(sourceText)) : QString();
}
