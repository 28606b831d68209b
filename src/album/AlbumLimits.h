#pragma once
// How large an album the program is built for.

// The most photos an album is built for: its open, its data check and its delivery are measured at this many (the
// largest medium's delivery holds some 45,000). The imports of outside data, which make a photo row for every photo
// they name whether its file is there or not, take no more from one file.
inline constexpr int kLargestAlbumPhotos = 50'000;
