#pragma once
// The point where a command's own work begins. Every table that runs commands by key or by menu item (the main
// window's dispatcher and its menu items, the panes' doCommand, the tree's context menu and toolbar) passes here
// just before the work, and only for work that is there: a command whose part of the program is not built has no
// entry and never gets here. A probe installed by a test sees every command a click reaches and may keep the
// work from being done.
#include <QString>

#include <functional>

namespace CommandTrace {

// Whether the work of the command `command` of `table` ("AlbumUI", "SortPhotoFolder" ...) is to be done now: true
// unless a probe answers otherwise.
bool reached(const QString& table, const QString& command);

// The probe: sees each command reached and answers whether its work is done. An empty probe removes it.
using Probe = std::function<bool(const QString& table, const QString& command)>;
void setProbe(Probe probe);

} // namespace CommandTrace
