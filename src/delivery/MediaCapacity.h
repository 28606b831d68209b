#pragma once
// The capacity of each medium of the media list "Media.ini", by its position in the list: the bytes the backup
// dialog and the export dialog take for one medium.
#include <QtGlobal>

#include <array>

// The capacities in the order of "Media.ini": 585, 630, 207, 576, 1080 and 4377 MiB.
inline constexpr std::array<qint64, 6> kMediaCapacities = {
    613'416'960, 660'602'880, 217'055'232, 603'979'776, 1'132'462'080, 4'589'617'152,
};

// The capacity of the medium at `index` of the list; 0 for an index outside it.
inline qint64 MediaCapacityBytes(int index)
{
    return index >= 0 && index < int(kMediaCapacities.size()) ? kMediaCapacities[std::size_t(index)] : 0;
}
