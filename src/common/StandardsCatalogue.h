#pragma once
// The standards offered and their order ("Ystatus.ini"), and the standards catalogue.
#include <QString>

// Reads the standards status file; false when it does not exist.
bool LoadModeOrder(const QString& path);
