// Build-time tool: turns the checked-in schedule script into the shipped
// Lakri.db3. Usage: lakri-makedb <script.sql> <output.db3>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Exit status 2 for a wrong argument count, 1 for a file that cannot be read, an unusable database
// or a failed rename, and 0 once the output is in place.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <script.sql> <output.db3>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string script = buffer.str();

    const std::string output = argv[2];
    // The script runs into a sibling .tmp file, and only a run that succeeds is renamed onto the
    // output, so a failing script leaves no half-built database at the output path.
    const std::string temporary = output + ".tmp";
    // A leftover from an earlier run is removed first; otherwise sqlite3_open would open it and
    // the script would run on top of its old tables.
    std::remove(temporary.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(temporary.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s\n", temporary.c_str());
        return 1;
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error ? error : "script failed");
        sqlite3_free(error);
        sqlite3_close(db);
        std::remove(temporary.c_str());
        return 1;
    }
    sqlite3_close(db);
    return std::rename(temporary.c_str(), output.c_str()) == 0 ? 0 : 1;
}
