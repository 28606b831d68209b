#pragma once
// The default of the album database password, the setting that protects every album database and the new-album
// template (8 ASCII characters). The value in force is read by AlbumDatabasePassword() (album/AlbumDatabase.h);
// this header has no other dependency so that the build's template tool uses the same default.
// The password is never written into an album, shown or logged.

inline constexpr char kDefaultAlbumDatabasePassword[] = "Rk4mQz8v";
