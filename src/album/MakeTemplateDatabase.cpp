// Build tool: makes the new-album template database from its SQL text, enciphered with the default database
// password.   usage: pictorum_make_template_db <schema.sql> <output database>
// The database is written under a temporary name and renamed when complete, so an interrupted build leaves no
// half-made template behind.
#include "album/AlbumDatabaseKey.h"

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int fail(sqlite3* db, const char* what, const std::string& temp)
{
    std::fprintf(stderr, "pictorum_make_template_db: %s: %s\n", what, db ? sqlite3_errmsg(db) : "out of memory");
    if (db)
        sqlite3_close(db);
    std::remove(temp.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <schema.sql> <output database>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pictorum_make_template_db: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    const std::string output = argv[2];
    const std::string temp = output + ".tmp";
    std::remove(temp.c_str());

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(db, "open", temp);
    const std::string key = kDefaultAlbumDatabasePassword;
    if (sqlite3_key(db, key.data(), int(key.size())) != SQLITE_OK)
        return fail(db, "key", temp);
    const std::string script = "PRAGMA cipher_compatibility = 3;\nBEGIN;\n" + text.str() + "\nCOMMIT;\n";
    char* error = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "pictorum_make_template_db: %s\n", error ? error : "failed");
        sqlite3_free(error);
        sqlite3_close(db);
        std::remove(temp.c_str());
        return 1;
    }
    if (sqlite3_close(db) != SQLITE_OK)
        return fail(nullptr, "close", temp);
    if (std::rename(temp.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "pictorum_make_template_db: cannot write %s\n", output.c_str());
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
