#pragma once
// The operations of one kind on a page of the page model, in drawing order.
#include "common/PageDocument.h"

#include <vector>

template <typename Op>
std::vector<Op> opsOf(const Page& page)
{
    std::vector<Op> out;
    for (const PageOp& op : page.ops) {
        if (const auto* o = std::get_if<Op>(&op))
            out.push_back(*o);
    }
    return out;
}

inline std::vector<PicturePageOp> pictures(const Page& page)
{
    return opsOf<PicturePageOp>(page);
}

inline std::vector<TextPageOp> texts(const Page& page)
{
    return opsOf<TextPageOp>(page);
}
