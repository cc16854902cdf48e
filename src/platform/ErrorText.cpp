/*
 * Maps errno values and SQLite result codes to Indonesian messages for staff. Shared texts sit in
 * unnamed helpers, so both mappings give the same advice for the same kind of failure. Any code
 * not listed falls to the unexpected-error text.
 */
#include "ErrorText.h"

#include <cerrno>

#include <sqlite3.h>

namespace {
QString diskFull()
{
    return QStringLiteral("Disk penuh. Kosongkan sebagian ruang disk (hapus file yang tidak diperlukan), lalu coba "
                          "lagi.");
}

QString readOnlyDisk()
{
    return QStringLiteral("Disk hanya dapat dibaca, tidak dapat ditulisi. Pilih tempat lain atau hubungi teknisi.");
}

QString noPermission()
{
    return QStringLiteral("Tidak ada izin untuk file atau folder ini. Pengguna komputer ini harus anggota grup "
                          "'lakri': minta administrator menambahkannya, lalu keluar dan masuk lagi ke komputer.");
}

QString missing()
{
    return QStringLiteral("File atau folder tidak ada. Periksa apakah folder yang dipilih masih ada, lalu coba lagi.");
}

QString deviceFault()
{
    return QStringLiteral("Disk tidak dapat dibaca atau ditulisi (kesalahan perangkat). Periksa disk atau flashdisk, "
                          "lalu coba lagi.");
}

// Every code matched by neither switch ends here, so the number shown beside it is the only detail
// a technician receives.
QString unexpected()
{
    return QStringLiteral("Terjadi kesalahan yang tidak terduga. Catat nomor kesalahan ini dan hubungi teknisi.");
}
} // namespace

QString ErrorText::forSystemError(int errnoValue)
{
    switch (errnoValue) {
    case ENOSPC:
    // A quota limit and a file too large for the file system get the full-disk text as well, so
    // the advice is to free space.
    case EDQUOT:
    case EFBIG:
        return diskFull();
    case EROFS:
        return readOnlyDisk();
    case EACCES:
    case EPERM:
        return noPermission();
    case ENOENT:
    case ENOTDIR:
        return missing();
    case EIO:
        return deviceFault();
    // A busy file or a running executable gets a wait-and-retry text, as SQLITE_BUSY and
    // SQLITE_LOCKED do below.
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("File sedang dipakai program lain. Tunggu sebentar, lalu coba lagi.");
    case EISDIR:
        return QStringLiteral("Yang dipilih adalah folder, bukan file. Pilih sebuah file.");
    default:
        return unexpected();
    }
}

QString ErrorText::forSqliteError(int resultCode)
{
    // The low byte of an extended code is its primary code. For example, SQLITE_IOERR_READ is 266
    // (10 | 1 << 8), which masks to 10, SQLITE_IOERR, and gets the device-fault text.
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return diskFull();
    case SQLITE_READONLY:
        // Read-only and cannot-open get texts that name the schedule file. Each text covers both a
        // permission cause and a disk or path cause, because this one code is all that arrives.
        return QStringLiteral("File jadwal hanya dapat dibaca: tidak ada izin menulis, atau disknya hanya dapat "
                              "dibaca. Pengguna komputer ini harus anggota grup 'lakri': minta administrator "
                              "menambahkannya, lalu keluar dan masuk lagi ke komputer.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("File jadwal tidak dapat dibuka: file atau foldernya tidak ada, atau tidak ada izin "
                              "membukanya. Pengguna komputer ini harus anggota grup 'lakri': minta administrator "
                              "menambahkannya, lalu keluar dan masuk lagi ke komputer.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return noPermission();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("File jadwal sedang dipakai program lain. Tunggu sebentar, lalu coba lagi.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("File jadwal rusak atau bukan file jadwal Lakri. Pulihkan jadwal dari file backup "
                              "(Restore).");
    case SQLITE_IOERR:
        return deviceFault();
    default:
        return unexpected();
    }
}
